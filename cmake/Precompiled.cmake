# The Qt, QCoro and JSON headers that nearly every file includes are parsed once per group of
# targets instead of once per file. Debug-information and sanitizer code generation still cost
# the most; this takes the parsing out.
option(INSTITUTE_PCH "Precompile the headers most files include" ON)

set(INSTITUTE_COMMON_HEADERS
  <QString> <QList> <QByteArray> <QWidget> <QLabel> <QVBoxLayout> <QHBoxLayout> <QPointer>
  <QTimer> <QPainter> <QDebug> <QScrollArea> <QPushButton> <QToolButton> <QStackedWidget>
  <QLineEdit> <QFuture>
  <QCoro/QCoroTask> <QCoro/QCoroFuture> <nlohmann/json.hpp>
  <functional> <memory> <optional>)

function(institute_precompile target)
  if(INSTITUTE_PCH)
    target_precompile_headers(${target} PRIVATE ${INSTITUTE_COMMON_HEADERS} ${ARGN})
  endif()
endfunction()

# Targets compiled with the same flags as `host` reuse its precompiled header.
function(institute_reuse_precompiled target host)
  if(INSTITUTE_PCH)
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()
