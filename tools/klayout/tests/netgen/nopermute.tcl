# A kit's setup without permutations: source and drain of a MOS are not alike.
equate classes {-circuit1 sky130_fd_pr__nfet_01v8} {-circuit2 sky130_fd_pr__nfet_01v8}
equate classes {-circuit1 sky130_fd_pr__pfet_01v8_hvt} {-circuit2 sky130_fd_pr__pfet_01v8_hvt}
