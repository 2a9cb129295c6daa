@echo off
rem The main job of the assignment: the eight data files that lab_b reads
rem (Fillgen), then lab_b and lab_a, in a work folder of their own. Ends with
rem pause, so that a window opened by a double-click shows the whole job.
rem Every name of a folder stands in quotes: any folder name (spaces, "&",
rem Cyrillic letters) is taken as it is.
setlocal
set "bin=%~dp0bin"
set "work=%~dp0work"
rem Opened inside the zip, Explorer extracts this file alone, without bin\.
if not exist "%bin%\Fillgen.exe" goto not_unpacked
if not exist "%work%\" mkdir "%work%" 2>nul
if not exist "%work%\" set "work=%USERPROFILE%\lab48-work"
if not exist "%work%\" mkdir "%work%"
cd /d "%work%"
if errorlevel 1 goto failed
echo The main job, in "%work%"
for %%s in ("10 8" "15 8" "6 50" "7 12" "1 10" "11 15" "11 24" "6 49") do (
  "%bin%\Fillgen.exe" %%~s
  if errorlevel 1 goto failed
)
"%bin%\lab_b.exe"
if errorlevel 1 goto failed
"%bin%\lab_a.exe"
if errorlevel 1 goto failed
echo.
echo Done: lab_b judges 7 of its 8 items right, lab_a 7 of its 10, as they should.
echo The report of lab_a, the last run, is "%work%\rezr.pas"
pause
exit /b 0

:not_unpacked
echo run-main-job.cmd stands in a folder without bin\Fillgen.exe: unpack the zip
echo first (Explorer: right-click the zip, "Extract All..."), then run
echo run-main-job.cmd from the unpacked folder.
pause
exit /b 2

:failed
set "code=%errorlevel%"
echo.
echo The main job stopped with code %code%: see "When something fails" in README.txt.
pause
exit /b %code%
