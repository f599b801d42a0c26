@echo off
rem Stand-in for the LVS program: prints each argument it was given in brackets, on one line.
set line=lvs stand-in:
:next
if "%~1"=="" goto done
set line=%line% [%~1]
shift
goto next
:done
echo %line%
