# Ini files: arbitrary bytes read as the lines of the settings file.
qv_fuzz_target(IniFile SOURCES IniFile_fuzz.cc DEPS qv_settings SEEDS ini-seeds)
