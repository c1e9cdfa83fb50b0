/*
 * Keeps the readers that register themselves and hands them back by rank, with the pieces every
 * reader's judge shares: where a finding fell, the checks on block layout and values, and the
 * summed moment of the usable sources. Registration only stores a pointer, so each registered
 * CmtReader must outlive every use of cmt_readers.
 */
#include "inspect/cmt/cmt_reader.hpp"

#include <algorithm>

#include "inspect/solver_reader.hpp"

namespace exp_slipv {

namespace {

// A function-local static is built on its first call, so registrations made while other files'
// statics are initialised find the list whatever their order.
std::vector<const CmtReader*>& registry() {
    static std::vector<const CmtReader*> list;
    return list;
}

}  // namespace

// Always returns true; nothing is checked, so registering one reader twice lists it twice.
bool register_cmt_reader(const CmtReader& reader) {
    registry().push_back(&reader);
    return true;
}

std::vector<const CmtReader*> cmt_readers() {
    std::vector<const CmtReader*> list = registry();
    // Sorts a copy, leaving the registry in registration order; std::sort is not stable, so
    // readers of equal rank may come back in either order.
    std::sort(list.begin(), list.end(), [](const CmtReader* a, const CmtReader* b) { return a->rank < b->rank; });
    return list;
}

std::string where(const CmtList& list, CmtFinding finding) {
    const FindingRecord& r = list.findings.at(finding);
    const char* unit = cmt_finding_text(finding).unit;
    std::string text = "(" + count_of(r.count, *unit ? unit : "times");
    // With no line recorded, only the count stands in the parentheses.
    if (!r.lines.empty()) text += (r.count == 1 ? ", at line " : ", the first at line ") + std::to_string(r.lines.front());
    return text + ")";
}

void judge_blocks(const CmtFacts& f, int block_lines, Verdict& v) {
    const CmtList& list = f.list;
    const std::string block = std::to_string(block_lines);
    // The three layout checks exclude each other. A list of 14 blocks of 14 lines has 196 lines: a
    // reader of 14 passes, and a reader of 13 finds 196 % 13 = 1 and says it stops. With 13 such
    // blocks (182 lines, 182 % 13 = 0) it gets the third message instead.
    if (list.lines == 0) v.cannot("the list is empty");
    else if (list.lines % block_lines != 0)
        v.cannot("it stops: " + std::to_string(list.lines) + " lines are not a whole number of blocks of " + block);
    else if (list.block_lines != block_lines)
        v.cannot("its blocks are " + std::to_string(list.block_lines) + " lines long; it reads " + block +
                 " a block, so every value after the first block is taken for another");
    // The checks from here on stand apart from the layout and from each other: faults the reader
    // refuses take cannot, those it reads past take but.
    if (list.findings.has(CmtFinding::blank_line))
        v.cannot("it counts a blank line as a block's line: the blocks after it are misread " +
                 where(list, CmtFinding::blank_line));
    if (list.findings.has(CmtFinding::invalid_date)) v.cannot("it refuses a date that is not one " + where(list, CmtFinding::invalid_date));
    if (list.findings.has(CmtFinding::pde_fields)) v.cannot("a PDE line lacks fields " + where(list, CmtFinding::pde_fields));
    if (list.findings.has(CmtFinding::not_number)) v.cannot("a value is not a number " + where(list, CmtFinding::not_number));
    if (list.findings.has(CmtFinding::label_out_of_order))
        v.but("it takes each value by its line, whatever the label says " + where(list, CmtFinding::label_out_of_order));
    if (list.findings.has(CmtFinding::long_line))
        v.but("it reads the first 256 characters of a line " + where(list, CmtFinding::long_line));
    if (list.findings.has(CmtFinding::negative_depth))
        v.but("a negative depth puts a source above the surface " + where(list, CmtFinding::negative_depth));
}

double tensors_moment_nm(const CmtList& list) {
    double sum = 0.0;
    // Sources not read whole add nothing; with none usable the sum is 0.
    for (const CmtSource& s : list.sources)
        if (s.usable) sum += s.moment_nm;
    return sum;
}

}  // namespace exp_slipv
