// Owning arrays built from std::vector literals and read back into them, so
// that a table row can hold its input and expected values side by side.
#pragma once

#include <cstddef>
#include <vector>

#include "runtime/array.hpp"

namespace test {

// A Vector numbered from 1 holding the values of v.
template <class T>
rt::Vector<T> vec(const std::vector<T>& v) {
  rt::Vector<T> out(rt::Integer(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) out(rt::Integer(i + 1)) = v[i];
  return out;
}

// The elements of v in order.
template <class T>
std::vector<T> values_of(const rt::Vector<T>& v) {
  return std::vector<T>(v.data(), v.data() + v.size());
}

// The rows of m, each in column order.
template <class T>
std::vector<std::vector<T>> rows_of(const rt::Matrix<T>& m) {
  std::vector<std::vector<T>> rows(std::size_t(m.rows()));
  for (rt::Integer i = 1; i <= m.rows(); ++i)
    for (rt::Integer j = 1; j <= m.cols(); ++j) rows[std::size_t(i - 1)].push_back(m(i, j));
  return rows;
}

}  // namespace test
