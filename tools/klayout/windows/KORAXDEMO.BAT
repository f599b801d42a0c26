@echo off
rem KORAXDEMO [FOLDER]: fills a demo project folder with the sample design, made and copied as
rem make-demo does it on Linux: the layouts 711xx.gds (good) and 711xxbad.gds (one width and one
rem spacing violation) made by KLayout, the rule decks 700drc.rul and 700nle.rul, the simulator
rem netlist sim\711xx.net and a changed one under the same name in sim\bad, the LVS model file,
rem control.lvs, test.lay and the memory file that offers sim\711xx.net to korax1, so that Enter
rem at every question runs the flow to a match. Without FOLDER the demo goes to "KORAX demo" in
rem the user's documents. Files already there are never replaced. At the end the prompt is in
rem the demo folder, ready for korax1.
setlocal EnableExtensions DisableDelayedExpansion
if not [%2]==[] (
  echo usage: KORAXDEMO [FOLDER]>&2
  exit /b 2
)
set "folder=%~1"
if not defined folder call :documents
for %%d in ("%folder%") do set "folder=%%~fd"
for %%d in ("%~dp0..") do set "installed=%%~fd"
set "adapters=%installed%\klayout"

rem The programs find files without regard to letter case, and so does Windows: a twin in another
rem case counts too. The folder's name is said outside the blocks, where a bracket in it (as in
rem "Program Files (x86)") would end one.
set "held="
for %%n in (711xx.gds 711xxbad.gds 700drc.rul 700nle.rul sim LVSMOD.21 control.lvs test.lay P_SPICE.NET) do (
  if not defined held if exist "%folder%\%%n" set "held=%%n"
)
if defined held goto held
if not exist "%folder%\" mkdir "%folder%" 2>nul
if not exist "%folder%\" goto unmade

call "%adapters%\scripts\RUN.BAT" KORAXDEMO makesample.rb FOLDER 1 "%folder%"
if errorlevel 1 exit /b 2
rem The sample files come in the package as DOS text, as the projects keep them.
set "failed="
call :copy decks\700drc.rul 700drc.rul
call :copy decks\700nle.rul 700nle.rul
mkdir "%folder%\sim\bad"
call :copy sample\711xx.net sim\711xx.net
call :copy sample\711xxr2.net sim\bad\711xx.net
call :copy sample\lvsmod.21 LVSMOD.21
call :copy sample\control.lvs control.lvs
call :copy sample\test.lay test.lay
if defined failed exit /b 2
> "%folder%\P_SPICE.NET" echo sim\711xx.net

echo.
echo KORAX demo project: %folder%
echo Type the steps one after the other, as the programs tell you:
echo   korax1    bring the sample netlist in (Enter keeps each offered value)
echo   KORAX2    design-rule check of the layout
echo   KORAX3    net-list extraction, then the LVS preparation
echo   korax4    the LVS run
echo %installed%\KORAX.TXT explains the flow, %installed%\KLAYOUT.TXT the layout tools.
echo.
rem The caller's prompt moves to the demo folder.
endlocal & cd /d "%folder%"
exit /b 0

:held
echo KORAXDEMO: %folder% already holds %held%; choose a new or empty folder>&2
exit /b 1

:unmade
echo KORAXDEMO: cannot make the folder %folder%>&2
exit /b 2

rem The user's documents: the shell folder the registry names, else the profile's Documents.
:documents
set "documents="
for /f "tokens=1,2,*" %%a in ('reg query "HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" /v Personal 2^>nul') do (
  if /i "%%a"=="Personal" set "documents=%%c"
)
if not defined documents set "documents=%USERPROFILE%\Documents"
set "folder=%documents%\KORAX demo"
exit /b 0

rem Copies the adapters' FROM to the demo's TO; a copy that fails is said and marked in failed.
:copy
copy /y "%adapters%\%~1" "%folder%\%~2" >nul
if not errorlevel 1 exit /b 0
echo KORAXDEMO: cannot copy %~1 to %folder%\%~2>&2
set failed=1
exit /b 0
