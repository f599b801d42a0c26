@echo off
rem DRCAA RULES LAYOUT REPORT: the design-rule check of K_ORAX2.BAT, done by KLayout. Runs the rule
rem deck RULES.rul on LAYOUT.gds, writes the errors to REPORT.lyrdb and prints each rule's count.
"%~dp0..\klayout\scripts\RUN.BAT" DRCAA drcaa.rb "RULES LAYOUT REPORT" 3 %*
