# netgen's part of lvs under plain Ruby on a MOS cell's netlists in the shapes they take: the
# extraction as NLE writes it (upper-case W and L in SPICE units, devices M$1) against a kit's
# netlist of the cell (lower-case w and l, devices MN), netgen's report of them captured from
# netgen-lvs 1.5.133 (tests/netgen/reports/mos_values_differ.json) read with the devices named
# as the cards and the values in KLayout's units; the absolute tolerances of control.lvs in
# KLayout's units; and the second comparison asked for on Windows.
# Run: ruby netgen_mos_test.rb
require "minitest/autorun"
require "tmpdir"
require_relative "../scripts/comparison"

class NetgenMosTest < Minitest::Test
  Netgen = Korax::Netgen
  REPORTS = File.join(__dir__, "netgen", "reports")

  # What netgen read for the report: NLE's extraction of the inverter, and the kit's netlist
  # with the nfet's W changed to 0.75u.
  LAYOUT = <<~SPICE.lines.map(&:chomp)
    * * extracted by NLE from inv.gds with KITMOS
    * made from the layout inv.gds, sha256 a91e3463cb7b6581c6a398cde95b7fdf9a5725ed2822c45ba76add995daf596b

    .SUBCKT korax_layout A VGND Y VNB VPWR VPB
    M$1 VGND A Y VNB nfet_03v3 L=0.28U W=0.65U AS=0.299P AD=0.299P PS=2.22U PD=2.22U
    M$2 VPWR A Y VPB pfet_03v3 L=0.28U W=1U AS=0.46P AD=0.46P PS=2.92U PD=2.92U
    .ENDS korax_layout
  SPICE
  SCHEMATIC = <<~SPICE.lines.map(&:chomp)
    * * inv - the kit's netlist of the inverter
    .SUBCKT SS
    .subckt korax_schematic A Y VGND VNB VPB VPWR
    MN Y A VGND VNB nfet_03v3 m=1 w=0.75u l=0.28u nf=1 ad=0.3p as=0.3p
    + pd=2.2u ps=2.2u
    MP Y A VPWR VPB pfet_03v3 m=1 w=1u l=0.28u nf=1 ad=0.45p as=0.45p
    + pd=2.9u ps=2.9u
    .ends
    .ENDS
    .END
  SPICE

  # report | the layout's and the schematic's cards | the row of what differs
  ROW_CASES = [
    ["mos_values_differ", LAYOUT, SCHEMATIC, ["M$1", "MN", ["W: 0.65 in the layout, 0.75 in the schematic"]]],
    ["values_differ", ["R$1 A MID 1000 RES", "R$2 MID 0 1000 RES"], ["R1 A MID 1K", "R2 MID 0 1.5K"],
     ["R$1", "R2", ["value: 1000 in the layout, 1500 in the schematic"]]]
  ].freeze

  def test_what_differs_is_named_as_the_cards_in_klayouts_units
    ROW_CASES.each do |report, layout, schematic, expected|
      names = [Netgen.device_names(layout), Netgen.device_names(schematic)]
      rows = Netgen.read_report(File.read(File.join(REPORTS, "#{report}.json")), names).circuits.flat_map(&:rows)
      found = rows.map { |row| [row.status, row.layout, row.schematic, row.reasons] }
      assert_equal [[:values_differ, *expected]], found, report
    end
    # A card not known by netgen's name: the device and its values as netgen gives them.
    unnamed = Netgen.read_report(File.read(File.join(REPORTS, "mos_values_differ.json"))).circuits[0].rows[0]
    assert_equal ["nfet_03v3$1", "nfet_03v3N", ["W: 6.5e-7 in the layout, 7.5e-7 in the schematic"]],
                 [unnamed.layout, unnamed.schematic, unnamed.reasons]
  end

  # class | .tol parameter and tolerance (absolute, in KLayout's unit) | netgen's tolerance line
  TOLERANCE_CASES = [
    ["nfet_03v3", "W", 0.05, "property {-circuit1 nfet_03v3} tolerance {w 0.0666667} {l 1e-06}"],
    ["nfet_03v3", "L", 0.014, "property {-circuit1 nfet_03v3} tolerance {w 1e-06} {l 0.05}"],
    ["pfet_03v3", "W", 0.1, "property {-circuit1 pfet_03v3} tolerance {w 0.1} {l 1e-06}"]
  ].freeze

  def test_an_absolute_tolerance_is_in_klayouts_unit_of_the_parameter
    layout = Netgen.device_classes(LAYOUT)
    schematic = Netgen.device_classes(SCHEMATIC)
    TOLERANCE_CASES.each do |device_class, parameter, absolute, line|
      tolerance = Korax::Tolerance.new(device_class.upcase, parameter, absolute, 0.0, "")
      setup = Netgen.setup(layout, schematic, [tolerance]).lines.map(&:chomp)
      assert_includes setup, line, "#{device_class} #{parameter} #{absolute}"
    end
  end

  # netgen has no native Windows build: a netgen-lvs on PATH (a Linux one under wine, say) is
  # not run there, and lvs stops with the line of a missing netgen.
  def test_on_windows_the_second_comparison_says_netgen_is_not_installed
    path = ENV["PATH"]
    Dir.mktmpdir do |dir|
      Dir.chdir(dir) do
        File.binwrite("control.lvs", ".subckt inv\r\n.netgen\r\n.end\r\n")
        Dir.mkdir("bin")
        File.write("bin/netgen-lvs", "#!/bin/sh\n")
        File.chmod(0o755, "bin/netgen-lvs")
        ENV["PATH"] = "#{File.join(dir, "bin")}#{File::PATH_SEPARATOR}#{path}"
        job = Korax::Run.new(Korax.read_control(File.join(dir, "control.lvs")))
        refute_nil Netgen.program, "the netgen-lvs on PATH"
        Korax::Paths.windows = true
        error = assert_raises(Korax::Stop) { Korax.netgen_inputs(job) }
        assert_equal "control.lvs asks for a second comparison by netgen, which is not installed " \
                     "(Debian package netgen-lvs)", error.message
      end
    end
  ensure
    Korax::Paths.windows = nil
    ENV["PATH"] = path
  end
end
