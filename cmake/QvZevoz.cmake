# zevoz, the program's own companion that updates and deletes members of
# compressed tar archives (the TAR/GZIP, TAR/BZIP2 and TAR/XZ definitions run
# it), is placed beside the program, where the archivers are looked for
# first. It is a POSIX shell script: the Windows build ships none and finds a
# zevoz only where the system has one.
if(NOT WIN32)
  set(QV_ZEVOZ_FILE ${CMAKE_BINARY_DIR}/bin/zevoz)
  add_custom_command(
    OUTPUT ${QV_ZEVOZ_FILE}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/archive/zevoz ${QV_ZEVOZ_FILE}
    COMMAND chmod 755 ${QV_ZEVOZ_FILE}
    DEPENDS ${CMAKE_SOURCE_DIR}/archive/zevoz
    COMMENT "Placing zevoz beside the program"
    VERBATIM)
  add_custom_target(qv_zevoz ALL DEPENDS ${QV_ZEVOZ_FILE})
  add_dependencies(quorvane qv_zevoz)
endif()
