@echo off
rem NLE RULES LAYOUT OUTPUT: the net-list extraction of K_ORAX3.BAT, done by KLayout. Runs the
rem extraction deck RULES.rul on LAYOUT.gds and writes the extracted netlist OUTPUT.ext.
"%~dp0..\klayout\scripts\RUN.BAT" NLE nle.rb "RULES LAYOUT OUTPUT" 3 %*
