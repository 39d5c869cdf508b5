# Images and icons are ours and always embedded. The Persian font comes from scripts/setup's
# cache; without it the client still builds and uses the system's fonts.
file(GLOB ASSET_IMAGES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/assets/images/* ${CMAKE_SOURCE_DIR}/assets/icons/*)
qt_add_resources(institute_core "assets" PREFIX "/" BASE ${CMAKE_SOURCE_DIR} FILES ${ASSET_IMAGES})

set(FONT_CACHE ${CMAKE_SOURCE_DIR}/.cache/fonts)
set(FONT_FILES "")
foreach(face Regular SemiBold Bold)
  if(EXISTS ${FONT_CACHE}/Vazirmatn-${face}.ttf)
    list(APPEND FONT_FILES ${FONT_CACHE}/Vazirmatn-${face}.ttf)
  endif()
endforeach()
list(LENGTH FONT_FILES FONT_COUNT)
if(FONT_COUNT EQUAL 3)
  qt_add_resources(institute_core "fonts" PREFIX "/fonts" BASE ${FONT_CACHE} FILES ${FONT_FILES})
  target_compile_definitions(institute_core PRIVATE INSTITUTE_HAS_FONTS=1)
else()
  message(WARNING "Vazirmatn not found in .cache/fonts (run scripts/setup): the client will use the system's fonts")
endif()
