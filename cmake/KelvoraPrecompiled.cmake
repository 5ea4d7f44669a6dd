# Qt (the test library above all), QCoro and standard headers that every
# test parses, compiled once per configuration instead of once per test:
# about 40 % of a test's compile. The program's own files gain nothing from
# it (their time goes to our templates), so they do without.
set(KV_PCH_HEADERS
  <QtCore> <QtNetwork> <QtGui> <QtQml> <QtQuick>
  <QCoro/QCoroTask> <QCoro/QCoroSignal> <QCoro/QCoroTimer> <QCoro/QCoroNetworkReply>
  <chrono> <functional> <memory> <optional> <vector>)

# The headers above (and `extra`) precompiled for `target`'s own files.
function(kv_precompile_headers target)
  if(KELVORA_NO_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${KV_PCH_HEADERS} ${ARGN})
  # moc's bundle of a target with no Q_OBJECT header is empty: loading the
  # precompiled headers would be all of its compile.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# `target` compiles with the same flags as `from`, so it uses from's
# precompiled headers rather than making its own.
function(kv_reuse_precompiled_headers target from)
  if(KELVORA_NO_PCH)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${from})
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
