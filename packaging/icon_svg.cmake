# Writes the application icon's SVG from the game logo's vector source: the logo's hexagon
# mark (the hexagon and its two pieces) without the name, cropped to a square.
#   cmake -DLOGO=assets/art/logo.svg -DOUT=icon.svg -P icon_svg.cmake
# The logo is 172 x 56 with the mark at its left: the hexagon spans x 5.8..51.2 and y 2..54
# with a 3-unit stroke, so the 56-unit square at x 0.5 holds it centred.
if(NOT LOGO OR NOT OUT)
  message(FATAL_ERROR "icon_svg.cmake: give -DLOGO=<logo.svg> and -DOUT=<icon.svg>")
endif()
file(READ "${LOGO}" svg)
string(REGEX REPLACE "<text[^>]*>[^<]*</text>[ \t\r\n]*" "" svg "${svg}")
string(REGEX REPLACE "<!--[^>]*-->[ \t\r\n]*" "" svg "${svg}")
string(REGEX MATCH "<svg [^>]*>" open "${svg}")
if(NOT open)
  message(FATAL_ERROR "icon_svg.cmake: ${LOGO} has no <svg> element")
endif()
if(NOT svg MATCHES "<polygon")
  message(FATAL_ERROR "icon_svg.cmake: ${LOGO} has no hexagon (<polygon>) to make the icon from")
endif()
string(REGEX REPLACE " width=\"[^\"]*\"" " width=\"256\"" square "${open}")
string(REGEX REPLACE " height=\"[^\"]*\"" " height=\"256\"" square "${square}")
string(REGEX REPLACE " viewBox=\"[^\"]*\"" " viewBox=\"0.5 0 56 56\"" square "${square}")
string(REPLACE "${open}" "${square}" svg "${svg}")
if(svg MATCHES "<text")
  message(FATAL_ERROR "icon_svg.cmake: ${LOGO} still has text after the name was removed")
endif()
file(WRITE "${OUT}" "${svg}")
