*.BMP = pictures; ..\common\pictures

data\*.txt=texts
*.ini =
noeq; a ;b
