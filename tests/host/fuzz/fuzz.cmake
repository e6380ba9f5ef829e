# The host's screen model under arbitrary request frames.
qv_fuzz_target(HostFrames SOURCES HostFrames_fuzz.cc DEPS qv_host SEEDS seeds)
# qvhost's reading of the terminal's key reports.
qv_fuzz_target(TerminalReport SOURCES TerminalReport_fuzz.cc DEPS qv_host SEEDS report-seeds)
# qvhost's passing over the terminal's control strings.
qv_fuzz_target(ControlString SOURCES ControlString_fuzz.cc DEPS qv_host SEEDS string-seeds)
