@echo off
rem Stand-in for the net-list extractor: prints each argument it was given in brackets, on one line.
set line=NLE stand-in:
:next
if "%~1"=="" goto done
set line=%line% [%~1]
shift
goto next
:done
echo %line%
