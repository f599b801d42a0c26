@echo off
rem Stand-in for the DRC program: prints each argument it was given in brackets, on one line.
set line=DRCAA stand-in:
:next
if "%~1"=="" goto done
set line=%line% [%~1]
shift
goto next
:done
echo %line%
