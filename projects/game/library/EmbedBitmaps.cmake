# Writes OUTPUT, the C++ source of the resource library's table, from the baked BMP files:
#   cmake -DPICTURE=... -DHIGHLIGHTS=... -DOUTPUT=... -P EmbedBitmaps.cmake
function(embed_bytes variable file)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  set(${variable} "alignas(4) const unsigned char ${variable}[] = {${bytes}};\nconstexpr DWORD ${variable}Size = ${size};\n" PARENT_SCOPE)
endfunction()

embed_bytes(Picture ${PICTURE})
embed_bytes(Highlights ${HIGHLIGHTS})
file(WRITE ${OUTPUT}.new "// Made by EmbedBitmaps.cmake from the baked launcher pictures.\n#include \"platform/win32/Win32Resources.h\"\n\nnamespace {\n${Picture}${Highlights}
const ModuleResource Entries[] = {\n    {RESOURCE_TYPE_BITMAP, 104, PictureSize, Picture},\n    {RESOURCE_TYPE_BITMAP, 102, HighlightsSize, Highlights},\n};\n}  // namespace\n
extern \"C\" __attribute__((visibility(\"default\"))) const ModuleResourceTable SkyvornModuleResources = {2, Entries};\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
