// A board coordinate: row 0 is the top row, column 0 the leftmost column.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Tavik::Lintra {

class CellPos {
  public:
    CellPos(int32_t rowIndex, int32_t colIndex) : row(rowIndex), col(colIndex) {}

    int32_t row;
    int32_t col;

    // Value equality: same row and same column.
    friend bool operator==(const CellPos& a, const CellPos& b) = default;
    // The text form: row "_" column, for example "2_5".
    std::string ToString() const { return std::to_string(row) + "_" + std::to_string(col); }
    // True when the two cells share a side.
    bool IsOrthogonalNeighbour(const CellPos& other) const {
        int64_t dr = static_cast<int64_t>(row) - other.row;
        int64_t dc = static_cast<int64_t>(col) - other.col;
        return (dr == 0 && (dc == 1 || dc == -1)) || (dc == 0 && (dr == 1 || dr == -1));
    }
};

// Agrees with equality; mixes both coordinates so nearby cells spread across buckets.
struct CellPosHash {
    size_t operator()(const CellPos& p) const noexcept {
        uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(p.row)) << 32) |
                       static_cast<uint32_t>(p.col);
        return std::hash<uint64_t>{}(key * 0x9E3779B97F4A7C15ull);
    }
};

}  // namespace Tavik::Lintra
