# Precompiled headers: the Qt, QCoro and standard headers nearly every file
# includes are compiled once, by one small target, and reused by every target
# that takes its compile policy from orvanto_policy (their flags match, which
# GCC requires of a precompiled header). Test executables reuse a second one
# that adds GoogleTest. GCC refuses a header built with other flags, and
# -Winvalid-pch (added by CMake) with -Werror turns that into a build error.
#
# Off with -DORVANTO_PRECOMPILED_HEADERS=OFF, e.g. to check that every file
# includes what it uses.
option(ORVANTO_PRECOMPILED_HEADERS "Compile the common headers once" ON)

set(ORVANTO_PCH_HEADERS
  # Standard library
  <algorithm> <chrono> <cmath> <coroutine> <exception> <functional> <limits> <map>
  <memory> <optional> <stdexcept> <type_traits> <utility> <variant> <vector>
  # Qt Core
  <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QFile> <QHash>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QList> <QLocale> <QMap>
  <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList>
  <QTimeZone> <QTimer> <QUrl> <QVariant> <QVariantMap>
  # Qt Gui and Widgets
  <QColor> <QFont> <QMouseEvent> <QPainter> <QPainterPath>
  <QApplication> <QHBoxLayout> <QLabel> <QLineEdit> <QPushButton> <QScrollArea>
  <QVBoxLayout> <QWidget>
  # QCoro
  <QCoro/QCoroTask>)

# A target that only compiles the headers, for others to reuse.
function(_orvanto_pch_host name)
  set(anchor ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${anchor})
    file(WRITE ${anchor} "// Compiles the shared precompiled header.\n")
  endif()
  add_library(${name} STATIC ${anchor})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PRIVATE orvanto_policy ${ARGN})
  # Only the libraries' folders: GCC refuses the header to a file compiled
  # without a macro it was built with, and a target that does not link Qt Gui
  # has no QT_GUI_LIB.
  foreach(library Qt6::Widgets QCoro6::Core)
    target_include_directories(${name} SYSTEM PRIVATE
                               $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  # The one macro of Qt's that its headers read, defined as Qt defines it.
  target_compile_definitions(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  target_precompile_headers(${name} PRIVATE ${ORVANTO_PCH_HEADERS})
endfunction()

# Every target below `dir`, sub-folders included.
function(_orvanto_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _orvanto_targets_below(${child} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Called once every target exists: gives each compiled target that links
# orvanto_policy itself the shared header (the test one to GoogleTest users).
function(orvanto_share_precompiled_headers)
  if(NOT ORVANTO_PRECOMPILED_HEADERS)
    return()
  endif()
  _orvanto_pch_host(orvanto_pch)
  if(TARGET GTest::gtest)
    _orvanto_pch_host(orvanto_test_pch GTest::gtest)
    target_precompile_headers(orvanto_test_pch PRIVATE <gtest/gtest.h>)
  endif()
  _orvanto_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(target MATCHES "^orvanto_(test_)?pch$"
       OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR NOT "orvanto_policy" IN_LIST libraries)
      continue()
    endif()
    if("GTest::gtest" IN_LIST libraries)
      target_precompile_headers(${target} REUSE_FROM orvanto_test_pch)
    else()
      target_precompile_headers(${target} REUSE_FROM orvanto_pch)
    endif()
  endforeach()
endfunction()
