#include "binary/srf_hdf5_types.hpp"

namespace exp_slipv {

Handle plane_type() {
    Handle type = made("type", H5Tclose, [] { return H5Tcreate(H5T_COMPOUND, sizeof(PlaneRecord)); });
    const auto member = [&](const char* name, std::size_t offset, hid_t kind) {
        checked("type", [&] { return H5Tinsert(*type, name, offset, kind); });
    };
    member("ELON", HOFFSET(PlaneRecord, elon), H5T_NATIVE_FLOAT);
    member("ELAT", HOFFSET(PlaneRecord, elat), H5T_NATIVE_FLOAT);
    member("NSTK", HOFFSET(PlaneRecord, nstk), H5T_NATIVE_INT);
    member("NDIP", HOFFSET(PlaneRecord, ndip), H5T_NATIVE_INT);
    member("LEN", HOFFSET(PlaneRecord, len), H5T_NATIVE_FLOAT);
    member("WID", HOFFSET(PlaneRecord, wid), H5T_NATIVE_FLOAT);
    member("STK", HOFFSET(PlaneRecord, stk), H5T_NATIVE_FLOAT);
    member("DIP", HOFFSET(PlaneRecord, dip), H5T_NATIVE_FLOAT);
    member("DTOP", HOFFSET(PlaneRecord, dtop), H5T_NATIVE_FLOAT);
    member("SHYP", HOFFSET(PlaneRecord, shyp), H5T_NATIVE_FLOAT);
    member("DHYP", HOFFSET(PlaneRecord, dhyp), H5T_NATIVE_FLOAT);
    return type;
}

Handle point_type() {
    Handle type = made("type", H5Tclose, [] { return H5Tcreate(H5T_COMPOUND, sizeof(PointRecord)); });
    const auto member = [&](const char* name, std::size_t offset, hid_t kind) {
        checked("type", [&] { return H5Tinsert(*type, name, offset, kind); });
    };
    member("LON", HOFFSET(PointRecord, lon), H5T_NATIVE_FLOAT);
    member("LAT", HOFFSET(PointRecord, lat), H5T_NATIVE_FLOAT);
    member("DEP", HOFFSET(PointRecord, dep), H5T_NATIVE_FLOAT);
    member("STK", HOFFSET(PointRecord, stk), H5T_NATIVE_FLOAT);
    member("DIP", HOFFSET(PointRecord, dip), H5T_NATIVE_FLOAT);
    member("AREA", HOFFSET(PointRecord, area), H5T_NATIVE_FLOAT);
    member("TINIT", HOFFSET(PointRecord, tinit), H5T_NATIVE_FLOAT);
    member("DT", HOFFSET(PointRecord, dt), H5T_NATIVE_FLOAT);
    member("VS", HOFFSET(PointRecord, vs), H5T_NATIVE_FLOAT);
    member("DEN", HOFFSET(PointRecord, den), H5T_NATIVE_FLOAT);
    member("RAKE", HOFFSET(PointRecord, rake), H5T_NATIVE_FLOAT);
    member("SLIP1", HOFFSET(PointRecord, slip1), H5T_NATIVE_FLOAT);
    member("NT1", HOFFSET(PointRecord, nt1), H5T_NATIVE_INT);
    member("SLIP2", HOFFSET(PointRecord, slip2), H5T_NATIVE_FLOAT);
    member("NT2", HOFFSET(PointRecord, nt2), H5T_NATIVE_INT);
    member("SLIP3", HOFFSET(PointRecord, slip3), H5T_NATIVE_FLOAT);
    member("NT3", HOFFSET(PointRecord, nt3), H5T_NATIVE_INT);
    return type;
}

// The same members without the gaps a struct may have: the file's type.
Handle packed(const Handle& memory) {
    Handle type = made("type", H5Tclose, [&] { return H5Tcopy(*memory); });
    checked("type", [&] { return H5Tpack(*type); });
    return type;
}

}  // namespace exp_slipv
