// A rupture model as the rupture mode uses it, whatever file it came from:
// subfaults, each a point source with its own pulse, in SI units.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "numbers/date_time.hpp"
#include "source/source.hpp"

namespace exp_slipv {

struct Subfault {
    double lon_deg = 0.0, lat_deg = 0.0;  // the subfault's centre
    double depth_km = 0.0;                // of the centre
    double strike_deg = 0.0, dip_deg = 0.0, rake_deg = 0.0;
    double area_m2 = 0.0;
    double slip_m = 0.0;
    double onset_s = 0.0;                 // when the rupture reaches it
    double vs_m_s = 0.0;                  // the medium at the subfault, as an SRF 2.0 point holds it
    double density_kg_m3 = 0.0;
    double rigidity_pa = 0.0;             // mu = density vs^2
    int segment = 1;
    std::int64_t line = 0;                // where the model gives it
    std::shared_ptr<const Source> source; // its slip-rate pulse, of unit area

    // Where the slip has two directions (time windows of different rakes):
    // each window's pulse, of unit area and delayed to its window, with its
    // slip along the rake (SRF u1) and across it (u2, rake + 90 degrees), m.
    // Empty: slip_m along the rake with the pulse above.  slip_m is then the
    // length of the whole slip vector, and source the windows' pulses
    // weighted by their slip, for the moment rate.
    struct WindowSlip {
        std::shared_ptr<const Source> pulse;
        double along_m = 0.0, across_m = 0.0;
    };
    std::vector<WindowSlip> directions;

    double moment_nm() const { return rigidity_pa * area_m2 * slip_m; }
    double along_m() const;   // SRF SLIP1
    double across_m() const;  // SRF SLIP2
};

inline double Subfault::along_m() const {
    if (directions.empty()) return slip_m;
    double sum = 0.0;
    for (const WindowSlip& w : directions) sum += w.along_m;
    return sum;
}

inline double Subfault::across_m() const {
    double sum = 0.0;
    for (const WindowSlip& w : directions) sum += w.across_m;
    return sum;
}

// A choice a reader made about what the file means, on record: printed once
// in the transcript and listed in the report, so that a user or a script can
// tell how the file was read.
struct ModelDecision {
    std::int64_t line = 0;  // the line it rests on; 0: the file as a whole
    std::string topic;      // "pulse", "windows", "positions", "hypocentre", "medium", "geometry", "rows", "header", "onsets"
    std::string text;
};

// Where the rupture starts, as the model's header states it.
struct Hypocentre {
    double lon_deg = 0.0, lat_deg = 0.0, depth_km = 0.0;
    std::string source = "the model's header";  // where the file states it
};

// The earthquake as the model's header names it.
struct EventOrigin {
    DateTime time;
    std::int64_t line = 0;  // where the header states it
};

struct RuptureModel {
    std::string file;                // as the user named it
    std::string format;              // "subfault table"
    std::vector<Subfault> subfaults; // grouped by segment, segments in order of first appearance
    std::vector<int> segments;       // the segment numbers, in that order
    std::vector<ModelDecision> decisions;
    // The moment the model's header states, N m; 0 where it states none.
    double stated_moment_nm = 0.0;
    // The Mw the model's header states; 0 where it states none.
    double stated_mw = 0.0;
    // Where mu came from, in a few words ("layer table", "SF_MOMENT", ...).
    std::string rigidity_source;
    // Absent: the PLANE's hypocentre is the earliest subfault of a segment.
    std::optional<Hypocentre> hypocentre;
    // Where the pulses are samples read from the file: their DT, s, which
    // the SRF layouts keep unless asked for another; 0 for closed forms.
    // The line of the first point with another DT, 0 where all share it.
    double recorded_dt = 0.0;
    // The pulses made of the command line's options alone, for subfaults
    // the model gives no pulse: a warning where they are far too short.
    std::vector<const Source*> option_pulses;
    // What gives a subfault slip in two directions, for a refusal.
    std::string two_directions = "time windows of different rakes";
    std::int64_t recorded_dt_differs_at = 0;
    // The event's origin where the header states a date; its name (an
    // FSP's EventTAG), empty where it gives none.
    std::optional<EventOrigin> origin;
    std::string event_tag;

    void decide(std::int64_t line, std::string topic, std::string text) {
        decisions.push_back({line, std::move(topic), std::move(text)});
    }
};

// Density assumed where a model gives only the rigidity, so that an SRF 2.0
// point can carry mu as VS^2 DEN: 2700 kg/m^3, crustal rock.
inline constexpr double assumed_density_kg_m3 = 2700.0;

}  // namespace exp_slipv
