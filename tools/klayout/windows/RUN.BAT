@echo off
rem Starts one adapter's script under KLayout for Windows in batch mode (klayout_app.exe -b,
rem never the viewer), with the adapter's command-line words as the variables arg1, arg2, ...,
rem the adapters' deck folder as decks and KLayout's own path as klayout (for the line that
rem opens the results in the viewer). KLayout is taken from PATH, else from the folders its
rem installer uses: per machine under the program files folders, per user under the
rem application data folders. The script lists each unfinished file it starts in the file
rem temps; whatever of them is left when KLayout ends (Ctrl-C, a crash) is removed, so that no
rem half-written result stays behind, and so are the results of a run cut short, an earlier
rem run's too when the run ended before its script removed them.
rem Usage: RUN.BAT NAME SCRIPT USAGE COUNT ARGUMENTS...
setlocal EnableExtensions DisableDelayedExpansion
set "name=%~1"
set "here=%~dp0"
set "script=%~dp0%~2"
set "usage=%~3"
set "count=%~4"
for %%d in ("%~dp0..") do set "adapters=%%~fd"
shift
shift
shift
shift

rem The words become -rd arg1=WORD ..., each quoted, so that blanks and the characters that
rem cmd reads as commands stay inside their word.
set words=
set given=0
:word
if [%1]==[] goto counted
set /a given+=1
set words=%words% -rd "arg%given%=%~1"
shift
goto word
:counted
if not "%given%"=="%count%" (
  echo usage: %name% %usage%>&2
  exit /b 2
)

set "klayout="
for %%p in (klayout_app.exe) do set "klayout=%%~$PATH:p"
if defined klayout goto run
call :installed "%ProgramFiles%"
call :installed "%ProgramW6432%"
call :installed "%ProgramFiles(x86)%"
call :installed "%APPDATA%"
call :installed "%LOCALAPPDATA%"
if defined klayout goto run
echo %name%: KLayout is not installed (no klayout_app.exe on PATH or in the KLayout folders of Program Files or AppData; get KLayout for Windows from klayout.de), so %name% cannot run>&2
exit /b 2

:run
set "temps=%TEMP%\korax-%name%-%RANDOM%%RANDOM%.tmp"
rem A list of one empty line, which the removal below passes over.
echo.> "%temps%"
if not exist "%temps%" exit /b 2
"%klayout%" -b -r "%script%" -rd "decks=%adapters%\decks" -rd "temps=%temps%" -rd "klayout=%klayout%"%words%
set status=%errorlevel%
rem The list names each unfinished file ("temp PATH"), the moment the results of an earlier run
rem are gone ("began"), each result put in place ("result PATH") and the run's ordinary end
rem ("done"): a run cut short before it, not ended by the adapter's own refusal (status 2, which
rem leaves only the log its line names), keeps no result.
rem The script lists "interrupted" where Ctrl-C reached its Ruby, and then never "done"; KLayout
rem ended by Ctrl-C or Ctrl-Break before the end ends with STATUS_CONTROL_C_EXIT (..\RUNS.md).
set "finished="
set "interrupted="
set "began="
for /f "usebackq tokens=1,* delims= " %%a in ("%temps%") do (
  if "%%a"=="done" set "finished=yes"
  if "%%a"=="began" set "began=yes"
  if "%%a"=="interrupted" set "interrupted=yes"
)
if not defined finished if "%status%"=="-1073741510" set "interrupted=yes"
set "cut="
if defined interrupted set "cut=yes"
if not defined finished if not "%status%"=="2" set "cut=yes"
for /f "usebackq tokens=1,* delims= " %%a in ("%temps%") do call :entry "%%a" "%%b"
if defined cut if not defined began call :clear
del /f /q "%temps%" >nul 2>&1
rem Interrupted, or KLayout ended on its own before the script's end (a crash, a failure
rem outside the script).
if defined interrupted (
  echo %name%: interrupted; no result written>&2
  exit /b 2
)
if defined cut (
  echo %name%: KLayout ended with status %status% before %name% finished; no result written>&2
  exit /b 2
)
exit /b %status%

rem The results of an earlier run, for a run cut short before its script removed them (KLayout
rem failed, or Ctrl-C ended it, while it started): removed by clear.rb in KLayout under the names
rem the adapter gives them, again while Ctrl-C ends it before it is done (..\RUNS.md).
:clear
"%klayout%" -b -r "%here%clear.rb" -rd "adapter=%name%" -rd "decks=%adapters%\decks"%words% >nul 2>&1
if "%errorlevel%"=="-1073741510" goto clear
exit /b 0

rem The first klayout_app.exe in FOLDER\KLayout, unless one is found already.
:installed
if defined klayout exit /b 0
if "%~1"=="" exit /b 0
if exist "%~1\KLayout\klayout_app.exe" set "klayout=%~1\KLayout\klayout_app.exe"
exit /b 0

rem One entry of the list: an unfinished file goes, a result only when the run was cut short.
:entry
if "%~1"=="temp" call :remove "%~2"
if "%~1"=="result" if defined cut call :remove "%~2"
exit /b 0

rem A file that the script listed, named the host's way or with forward slashes; a folder (a
rem page's pictures) goes with all it holds.
:remove
set "unfinished=%~1"
set "unfinished=%unfinished:/=\%"
if exist "%unfinished%\*" (
  rd /s /q "%unfinished%"
) else if exist "%unfinished%" del /f /q "%unfinished%"
exit /b 0
