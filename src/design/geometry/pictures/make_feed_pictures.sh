#!/bin/sh
# Draws the two feed-direction pictures of the offset window (400 x 400) into resources/images/:
# sys_exZX.jpg (portrait feed: the bill upright, its top edge first) and sys_exHX.jpg
# (landscape feed: the bill turned a quarter, its side edge first). Needs ImageMagick and
# WenQuanYi Micro Hei. Run from the checkout's top folder.
set -e
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
out=resources/images
printer="fill #5a6270 roundrectangle 40,30 360,120 12,12 fill #2b2f36 rectangle 70,105 330,118 fill #9fd39f circle 330,55 338,55"
/usr/bin/convert -size 400x400 xc:white -font "$font" \
  -draw "$printer" -fill white -pointsize 20 -draw "text 140,78 '打印机'" \
  -fill '#fdf6e3' -stroke '#b58900' -strokewidth 3 -draw "rectangle 70,170 330,300" -stroke none \
  -fill '#b58900' -pointsize 26 -draw "text 150,225 '票  据'" \
  -fill '#93a1a1' -draw "rectangle 95,245 305,250 rectangle 95,265 305,270" \
  -fill '#d33682' -stroke '#d33682' -strokewidth 6 -draw "line 200,165 200,132" -stroke none \
  -draw "polygon 186,140 214,140 200,122" \
  -fill black -pointsize 20 -draw "text 40,345 '纵向进纸：票据正放，上边先进纸'" \
  -pointsize 15 -fill '#555555' -draw "text 40,372 '（平推打印机一般是纵向）'" \
  -quality 88 "$out/sys_exZX.jpg"
/usr/bin/convert -size 400x400 xc:white -font "$font" \
  -draw "$printer" -fill white -pointsize 20 -draw "text 140,78 '打印机'" \
  -fill '#fdf6e3' -stroke '#b58900' -strokewidth 3 -draw "rectangle 140,150 260,320" -stroke none \
  -fill '#b58900' -pointsize 26 -draw "rotate 90 text 195,-185 '票  据'" \
  -fill '#93a1a1' -draw "rectangle 225,165 230,305 rectangle 165,165 170,305" \
  -fill '#d33682' -stroke '#d33682' -strokewidth 6 -draw "line 200,146 200,132" -stroke none \
  -draw "polygon 186,140 214,140 200,122" \
  -fill black -pointsize 20 -draw "text 40,352 '横向进纸：票据转90度，侧边先进纸'" \
  -quality 88 "$out/sys_exHX.jpg"
