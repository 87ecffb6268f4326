# The icon resources of libqk_di.so (number, file), written by
# tools/draw_icons.py with the pictures in this folder.
set(QK_DI_ICONS
  2000 data/icons/2000.png
  2001 data/icons/2001.png
  2002 data/icons/2002.png
  2003 data/icons/2003.png
  2004 data/icons/2004.png
  2005 data/icons/2005.png
  2006 data/icons/2006.png
  2007 data/icons/2007.png
  2008 data/icons/2008.png
  2009 data/icons/2009.png
  2010 data/icons/2010.png
  2011 data/icons/2011.png
  2012 data/icons/2012.png
  2013 data/icons/2013.png
  2014 data/icons/2014.png
  2015 data/icons/2015.png
  2016 data/icons/2016.png
  2017 data/icons/2017.png
  2018 data/icons/2018.png
  2019 data/icons/2019.png
  2020 data/icons/2020.png
  2021 data/icons/2021.png
  2022 data/icons/2022.png
  2023 data/icons/2023.png
  2024 data/icons/2024.png
  2025 data/icons/2025.png
  2026 data/icons/2026.png
  2027 data/icons/2027.png
  2028 data/icons/2028.png
  2029 data/icons/2029.png
  2030 data/icons/2030.png
  2031 data/icons/2031.png
  2032 data/icons/2032.png
  2033 data/icons/2033.png
)
