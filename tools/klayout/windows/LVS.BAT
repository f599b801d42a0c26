@echo off
rem lvs CONTROL SCHEMATIC RUNFILE: the LVS comparison of KORAX4.BAT, done by KLayout. Compares the
rem schematic with the extraction that the run file's .ext line names; status 0 on a match, 1 on
rem a mismatch, 2 when the comparison could not run.
"%~dp0..\klayout\scripts\RUN.BAT" lvs lvs.rb "CONTROL SCHEMATIC RUNFILE" 3 %*
