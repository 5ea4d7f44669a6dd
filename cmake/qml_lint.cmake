# Lints every QML file of the Kelvora module (globbed now, so screens added
# later are checked too) and fails on any warning qmllint prints, or on a
# colour literal in a screen.
#   cmake -DQMLLINT=<qmllint> -DQML_ROOT=<src dir> -DIMPORT_DIR=<dir holding Kelvora/> -P qml_lint.cmake
#
# One notice is not ours and stays: Debian's Qt5Compat.GraphicalEffects ships
# no private/plugins.qmltypes, so every file importing it gets "Warnings
# occurred while importing module" plus "QML types file does not exist".
foreach(var QMLLINT QML_ROOT IMPORT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "qml_lint.cmake needs -D${var}=...")
  endif()
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false "${QML_ROOT}/*.qml")
if(NOT files)
  message(FATAL_ERROR "no QML files under ${QML_ROOT}")
endif()
list(LENGTH files count)

execute_process(
  COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${files}
  WORKING_DIRECTORY ${QML_ROOT}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)

set(system_notice
  "Warnings occurred while importing module \"Qt5Compat\\.GraphicalEffects\":$"
  "QML types file does not exist: .*/Qt5Compat/GraphicalEffects/private/plugins\\.qmltypes$")

string(REPLACE ";" "\\;" out_escaped "${out}")
string(REPLACE "\n" ";" lines "${out_escaped}")
set(ours "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^Warning: ")
    continue()
  endif()
  set(known FALSE)
  foreach(pattern IN LISTS system_notice)
    if(line MATCHES "${pattern}")
      set(known TRUE)
    endif()
  endforeach()
  if(NOT known)
    string(APPEND ours "${line}\n")
  endif()
endforeach()

# Each line of `file` matching `regex` is one of our warnings, saying `why`.
function(flag_lines file rel regex why)
  file(STRINGS "${file}" found REGEX "${regex}")
  foreach(line IN LISTS found)
    string(STRIP "${line}" line)
    string(APPEND ours "Warning: ${rel}: ${why}: ${line}\n")
  endforeach()
  set(ours "${ours}" PARENT_SCOPE)
endfunction()

foreach(file IN LISTS files)
  file(RELATIVE_PATH rel "${QML_ROOT}" "${file}")
  # Screens take colours from AppColors tokens only (src/ui and the tokens
  # themselves are where a colour is defined).
  if(rel MATCHES "^(features|app)/")
    flag_lines("${file}" "${rel}" "Qt\\.rgba\\(|\"#[0-9A-Fa-f]+\"" "colour literal, use an AppColors token")
  endif()
  # Qt 6.4's Loader makes its item in a context of its own, and a file with
  # bound components refuses that at run time ("Cannot instantiate bound
  # component outside its creation context"): there, a part made on demand
  # is a Repeater (`model: shown ? 1 : 0`). The linter does not see it, and
  # the tests' software renderer never shows some such parts (glows, blur).
  file(STRINGS "${file}" bound REGEX "^pragma ComponentBehavior: *Bound")
  if(bound)
    flag_lines("${file}" "${rel}" "sourceComponent:"
               "a Loader cannot make this bound file's components, use a Repeater")
  endif()
endforeach()

if(ours)
  message("${out}")
  message(FATAL_ERROR "qmllint warnings in our QML:\n${ours}")
endif()
# A non-zero exit without any warning line (a crash, a syntax error printed
# otherwise) is a failure too, unless the only warnings were the notice.
if(NOT rc EQUAL 0 AND NOT out MATCHES "Qt5Compat")
  message("${out}")
  message(FATAL_ERROR "qmllint exited with ${rc}")
endif()
message(STATUS "qmllint: ${count} QML files, no warning of ours")
