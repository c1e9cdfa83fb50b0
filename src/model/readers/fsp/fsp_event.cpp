/*
 * Copies the event tag to the model and takes the origin from the first word of the Event text
 * that parses as an ISO or US date, otherwise leaving it unset.
 */
#include "model/readers/fsp/fsp_event.hpp"

#include "model/header_fields.hpp"

namespace exp_slipv {

void record_fsp_event(const FspHeader& header, RuptureModel& model) {
    model.event_tag = header.event_tag;
    for (std::string_view word : words(header.event_text)) {
        std::optional<DateTime> when = iso_date_time(word);
        if (!when) when = us_date(word);
        if (!when) continue;
        model.origin = EventOrigin{*when, header.event_line};
        return;
    }
}

}  // namespace exp_slipv
