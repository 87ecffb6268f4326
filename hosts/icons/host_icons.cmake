# The host programs' icon resources (hosts/icons/draw_icons.py draws them),
# which the core and the environment look up by number in the program:
#
#   qk_host_icons(TARGET)
#
# embeds them into a program, or into a test program that stands for one.
function(qk_host_icons target)
  set(_d ${CMAKE_SOURCE_DIR}/hosts/icons)
  qk_embed_icons(${target}
    100 ${_d}/100.png 101 ${_d}/101.png 102 ${_d}/102.png 103 ${_d}/103.png 104 ${_d}/104.png
    105 ${_d}/105.png 106 ${_d}/106.png 107 ${_d}/107.png 108 ${_d}/108.png
    109 ${CMAKE_SOURCE_DIR}/core/qk_main/qk_serv/icons/busy_icon.png
    110 ${_d}/110.png)
endfunction()
