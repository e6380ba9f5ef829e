// Arbitrary bytes as a terminal might send them after an Escape: read as
// qvhost reads a report (one character at a time until it is whole or
// broken), then decoded. A report that is not whole names no key, and one
// that names no key makes no event.
#include "host/TerminalInput.h"
#include "host/TerminalKeys.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte: an Escape before the report (Alt) and its lead.
    const int32_t extraShift = (data[0] & 1) ? 1 : 0;
    std::string report = std::string("\033") + ((data[0] & 2) ? 'O' : '[');
    qvhost::ReportScan scan = qvhost::ReportScan::kPartial;
    for (size_t i = 1; i < size && scan == qvhost::ReportScan::kPartial; ++i) {
        const std::string tried = report + static_cast<char>(data[i]);
        scan = qvhost::ScanReport(tried);
        if (scan != qvhost::ReportScan::kBroken) {
            report = tried;
        }
    }
    const qvhost::KeyEvent key = qvhost::KeyFromSequence(report, extraShift);
    if (qvhost::ScanReport(report) != qvhost::ReportScan::kWhole && key.code != 0) {
        __builtin_trap();
    }
    qvhost::TerminalInput input;
    input.Report(report, extraShift);
    if (key.code == 0 && !input.Take().empty()) {
        __builtin_trap();
    }
    return 0;
}
