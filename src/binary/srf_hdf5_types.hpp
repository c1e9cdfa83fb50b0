// The compound types of SW4's binary SRF, each from one table of its
// members (name, place in the record, float or integer, 4 bytes each, in
// the format's order): in memory, the records' own layout; in the file, the
// same members packed; and the check that a file's type is exactly that.
#pragma once

#include <cstddef>
#include <span>

#include "binary/hdf5_calls.hpp"
#include "binary/srf_records.hpp"

namespace exp_slipv {

struct Member {
    const char* name;
    std::size_t offset;  // in the record
    bool integer;        // else a float
};

std::span<const Member> plane_members();
std::span<const Member> point_members();

// The record's type in memory, from its members.
Handle record_type(std::span<const Member> members, std::size_t record_size);
inline Handle plane_type() { return record_type(plane_members(), sizeof(PlaneRecord)); }
inline Handle point_type() { return record_type(point_members(), sizeof(PointRecord)); }
// The same members without the gaps a struct may have: the file's type.
Handle packed(const Handle& memory);

}  // namespace exp_slipv
