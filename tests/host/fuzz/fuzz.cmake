# The host's screen model under arbitrary request frames.
qv_fuzz_target(HostFrames SOURCES HostFrames_fuzz.cc DEPS qv_host SEEDS seeds)
# qvhost's reading of the terminal's key reports.
qv_fuzz_target(TerminalReport SOURCES TerminalReport_fuzz.cc DEPS qv_host SEEDS report-seeds)
