# netgen's part of lvs under plain Ruby on a MOS cell's netlists in the shapes they take: the
# extraction as NLE writes it (upper-case W and L in SPICE units, devices M$1) against a kit's
# netlist of the cell (lower-case w and l, devices MN), netgen's report of them captured from
# netgen-lvs 1.5.133 (tests/netgen/reports/mos_values_differ.json); the absolute tolerances of
# control.lvs in KLayout's units; and the second comparison asked for on Windows.
# Run: ruby netgen_mos_test.rb
require "minitest/autorun"
require "tmpdir"
require_relative "../scripts/comparison"

class NetgenMosTest < Minitest::Test
  Netgen = Korax::Netgen
  REPORT = File.join(__dir__, "netgen", "reports", "mos_values_differ.json")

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

  def test_a_parameter_that_differs_is_named_once_on_devices_named_as_the_cards
    names = [Netgen.device_names(LAYOUT), Netgen.device_names(SCHEMATIC)]
    assert_equal({ "nfet_03v3$1" => "M$1", "pfet_03v3$2" => "M$2" }, names[0])
    rows = Netgen.read_report(File.read(REPORT), names).circuits.flat_map(&:rows)
    assert_equal [["device", "M$1", "MN", :values_differ, ["W: 6.5e-7 in the layout, 7.5e-7 in the schematic"]]],
                 rows.map { |row| [row.kind, row.layout, row.schematic, row.status, row.reasons] }
    # Without the netlists' names, netgen's own.
    unnamed = Netgen.read_report(File.read(REPORT)).circuits[0].rows[0]
    assert_equal ["nfet_03v3$1", "nfet_03v3N"], [unnamed.layout, unnamed.schematic]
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
