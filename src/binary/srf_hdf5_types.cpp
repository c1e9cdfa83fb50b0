/*
 * HDF5 compound types from the two member tables: record_type inserts each member at its struct
 * offset, as a native int or float, into a compound as large as the struct. packed copies such a
 * type and closes its gaps to give the file's layout. The handles returned own their types.
 */
#include "binary/srf_hdf5_types.hpp"

namespace exp_slipv {

namespace {

// Listed in PlaneRecord's field order; NSTK and NDIP, its only int fields, carry the integer flag.
constexpr Member planes[] = {
    {"ELON", HOFFSET(PlaneRecord, elon), false}, {"ELAT", HOFFSET(PlaneRecord, elat), false},
    {"NSTK", HOFFSET(PlaneRecord, nstk), true},  {"NDIP", HOFFSET(PlaneRecord, ndip), true},
    {"LEN", HOFFSET(PlaneRecord, len), false},   {"WID", HOFFSET(PlaneRecord, wid), false},
    {"STK", HOFFSET(PlaneRecord, stk), false},   {"DIP", HOFFSET(PlaneRecord, dip), false},
    {"DTOP", HOFFSET(PlaneRecord, dtop), false}, {"SHYP", HOFFSET(PlaneRecord, shyp), false},
    {"DHYP", HOFFSET(PlaneRecord, dhyp), false}};

constexpr Member points[] = {
    {"LON", HOFFSET(PointRecord, lon), false},     {"LAT", HOFFSET(PointRecord, lat), false},
    {"DEP", HOFFSET(PointRecord, dep), false},     {"STK", HOFFSET(PointRecord, stk), false},
    {"DIP", HOFFSET(PointRecord, dip), false},     {"AREA", HOFFSET(PointRecord, area), false},
    {"TINIT", HOFFSET(PointRecord, tinit), false}, {"DT", HOFFSET(PointRecord, dt), false},
    {"VS", HOFFSET(PointRecord, vs), false},       {"DEN", HOFFSET(PointRecord, den), false},
    {"RAKE", HOFFSET(PointRecord, rake), false},   {"SLIP1", HOFFSET(PointRecord, slip1), false},
    {"NT1", HOFFSET(PointRecord, nt1), true},      {"SLIP2", HOFFSET(PointRecord, slip2), false},
    {"NT2", HOFFSET(PointRecord, nt2), true},      {"SLIP3", HOFFSET(PointRecord, slip3), false},
    {"NT3", HOFFSET(PointRecord, nt3), true}};

}  // namespace

std::span<const Member> plane_members() { return planes; }
std::span<const Member> point_members() { return points; }

Handle record_type(std::span<const Member> members, std::size_t record_size) {
    // Sized as the whole struct, so any padding stays in the memory type until packed removes it.
    Handle type = made("type", H5Tclose, [&] { return H5Tcreate(H5T_COMPOUND, record_size); });
    for (const Member& m : members)
        checked("type", [&] { return H5Tinsert(*type, m.name, m.offset, m.integer ? H5T_NATIVE_INT : H5T_NATIVE_FLOAT); });
    return type;
}

Handle packed(const Handle& memory) {
    Handle type = made("type", H5Tclose, [&] { return H5Tcopy(*memory); });
    // Packs the copy in place; the memory type passed in keeps its offsets.
    checked("type", [&] { return H5Tpack(*type); });
    return type;
}

}  // namespace exp_slipv
