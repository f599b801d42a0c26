# The netgen part of lvs under plain Ruby: netgen's JSON reports (captured from netgen-lvs 1.5.133
# in tests/netgen/reports) read as a verdict, the setup made for a pair of netlists, and the
# netlists as netgen is given them.
# Run: ruby netgen_test.rb
require "minitest/autorun"
require "tmpdir"
load File.join(__dir__, "..", "scripts", "netgen.rb")

class NetgenTest < Minitest::Test
  Netgen = Korax::Netgen
  Tolerance = Struct.new(:device_class, :parameter, :absolute, :relative, :text)
  REPORTS = File.join(__dir__, "netgen", "reports")

  def report(name)
    Netgen.read_report(File.read(File.join(REPORTS, "#{name}.json")))
  end

  def summary(result)
    result.circuits.flat_map(&:rows).map { |row| [row.kind, row.layout, row.schematic, row.status] }
  end

  # report | matched | some of its rows
  REPORT_CASES = [
    ["inv_match", true, []],
    ["pins_swapped", false, [["pin", "Y", "A", :mismatch], ["pin", "A", "Y", :mismatch]]],
    ["device_removed", false, [["device", "sky130_fd_pr__nfet_01v8 (1 of the class)", nil, :no_partner],
                               ["device", "sky130_fd_pr__nfet_01v8$2", nil, :no_partner],
                               ["net", nil, "VPWR", :no_partner]]],
    ["values_differ", false, [["device", "RES$1", "r2", :values_differ]]],
    ["nothing_compared", false, []]
  ].freeze

  def test_reports_read_as_verdicts
    REPORT_CASES.each do |name, matched, rows|
      result = report(name)
      assert_equal matched, result.matched, name
      rows.each { |row| assert_includes summary(result), row, name }
      assert_equal matched, result.differing.empty?, name
    end
    assert_equal ["netgen compared nothing (a circuit without devices)"], report("nothing_compared").circuits.first.reasons
  end

  def test_a_parameter_that_differs_has_both_values_on_the_screen
    lines = Netgen.screen_lines(report("values_differ"), 80)
    assert_equal "    circuit top = SS: MISMATCH", lines.first
    assert_match(/\A      device +RES\$1 = r2  values differ\z/, lines[1])
    assert_match(/\A +value: 1000.0 in the layout, 1500.0 in the schematic\z/, lines[2])
    assert_empty Netgen.screen_lines(report("inv_match"), 80)
  end

  def test_a_report_that_is_none_is_no_verdict
    ["", "{", "{}", "42", "[1, 2]"].each do |text|
      assert_raises(Netgen::Failed, text) { Netgen.read_report(text) }
    end
  end

  def classes(text)
    Netgen.device_classes(text.lines.map(&:chomp))
  end

  def test_classes_pair_as_klayout_pairs_them
    layout = classes(<<~SPICE)
      M$1 Y A VGND VNB sky130_fd_pr__nfet_01v8 L=0.15U W=0.65U AS=0.169P
      + PD=1.82U
      R$1 A B 1000 RES
      R$2 A B 2000 kit_res
    SPICE
    schematic = classes(<<~SPICE)
      MMIN1 Y A VGND VNB SKY130_FD_PR__NFET_01V8 m=1 w=0.65u l=0.15u sa=0
      R1 A B 1K
    SPICE
    setup = Netgen.setup(layout, schematic, [])
    assert_includes setup, "equate classes {-circuit1 sky130_fd_pr__nfet_01v8} {-circuit2 SKY130_FD_PR__NFET_01V8}"
    assert_includes setup, "equate classes {-circuit1 RES} {-circuit2 r}"
    refute_match(/kit_res/, setup)
    # The kit's one resistor class pairs with the schematic's bare R when it is the only one.
    kit = classes("R$1 A B 1000 kit_res\n")
    assert_includes Netgen.setup(kit, classes("R1 A B 1K\n"), []), "equate classes {-circuit1 kit_res} {-circuit2 r}"
    assert_includes setup, "property {-circuit2 SKY130_FD_PR__NFET_01V8} delete as pd m sa"
    %w[series parallel].each do |merge|
      assert_includes setup, "property {-circuit1 RES} #{merge} disable"
      assert_includes setup, "property {-circuit2 r} #{merge} disable"
    end
    assert_includes setup, "property {-circuit1 sky130_fd_pr__nfet_01v8} tolerance {w 1e-06} {l 1e-06}"
    assert_match(/\Apermute default$/, setup.lines[1])
  end

  def test_tolerances_of_the_control_file
    layout = classes("R$1 A B 1000 RES\nM$1 D G S B nfet W=0.36U L=0.28U\n")
    schematic = classes("R1 A B 1.5K\nM1 D G S B nfet W=0.4u L=0.28u\n")
    relative = Netgen.setup(layout, schematic, [Tolerance.new("RES", "R", 0.0, 0.2), Tolerance.new("NFET", "W", 0.0, 0.1)])
    assert_includes relative, "property {-circuit1 RES} tolerance {value 0.2}"
    assert_includes relative, "property {-circuit2 nfet} tolerance {w 0.1} {l 1e-06}"
    # 100 ohm of the largest value, 1.5 kOhm.
    absolute = Netgen.setup(layout, schematic, [Tolerance.new("RES", "R", 100.0, 0.0)])
    assert_includes absolute, "property {-circuit1 RES} tolerance {value 0.0666667}"
  end

  def test_names_that_tcl_would_read_are_left_out_of_the_setup
    setup = Netgen.setup(classes("M$1 D G S B n[exec\\ x] W=1U L=1U\n"), classes("M1 D G S B n[exec\\ x] W=1u L=1u\n"), [])
    refute_match(/exec/, setup)
  end

  def test_netlists_as_netgen_is_given_them
    Dir.mktmpdir do |dir|
      Dir.mkdir(File.join(dir, "cells"))
      File.write(File.join(dir, "top.cir"), "TITLE LINE\n.INC cells/a.cdl\n.SUBCKT SS\nX1 A B inv\n.ENDS\n.END\n.END\n")
      File.write(File.join(dir, "cells", "a.cdl"), "* cell\n.include b.cdl\n.end\n")
      File.write(File.join(dir, "cells", "b.cdl"), ".subckt inv A B\nR1 A B 1K\n.ends inv\n")
      find = ->(d, name) { path = File.join(d, name); File.file?(path) ? path : nil }
      lines = Netgen.netlist_lines(File.join(dir, "top.cir"), find, "ss", "korax_schematic", "for netgen")
      assert_equal ["* for netgen", "* TITLE LINE", "* cell", ".subckt inv A B", "R1 A B 1K", ".ends inv",
                    ".SUBCKT korax_schematic", "X1 A B inv", ".ENDS", ".END"], lines
      File.write(File.join(dir, "cells", "b.cdl"), ".include a.cdl\n")
      assert_raises(Netgen::Failed) { Netgen.netlist_lines(File.join(dir, "top.cir"), find, "SS", "x", "t") }
      File.write(File.join(dir, "top.cir"), "T\n.inc missing.cdl\n")
      error = assert_raises(Netgen::Failed) { Netgen.netlist_lines(File.join(dir, "top.cir"), find, "SS", "x", "t") }
      assert_match(/missing.cdl, which top.cir includes, is not found/, error.message)
    end
  end

  # The top circuits' cards as netgen is given them: a side without pins leaves the other's
  # uncompared, and netgen is given neither side's.
  # schematic's top card | the layout's top card given | the schematic's
  PIN_CASES = [
    [".SUBCKT SS", ".SUBCKT korax_layout", ".SUBCKT korax_schematic"],
    [".SUBCKT SS PARAMS: w=1", ".SUBCKT korax_layout", ".SUBCKT korax_schematic PARAMS: w=1"],
    [".SUBCKT SS IN MID 0", ".SUBCKT korax_layout IN MID\n+ 0", ".SUBCKT korax_schematic IN MID 0"]
  ].freeze

  def test_top_pins_given_to_netgen_only_where_both_sides_have_them
    Dir.mktmpdir do |dir|
      extraction = File.join(dir, "711XX.ext")
      File.write(extraction, "* extracted\n.SUBCKT 711XX IN MID\n+ 0\nR$1 IN MID 1000 RES\nR$2 MID 0 1000 RES\n.ENDS 711XX\n")
      schematic = File.join(dir, "711XX.NET")
      PIN_CASES.each do |card, layout_card, schematic_card|
        File.write(schematic, "DIVIDER\n#{card}\nR1 IN MID 1K\nR2 MID 0 1K\n.ENDS\n.END\n")
        inputs = Netgen.inputs(extraction: extraction, layout_top: "711XX", schematic: schematic, schematic_top: "SS",
                               setup: nil, tolerances: [], find: ->(_, _) {})
        assert_includes inputs.layout, "#{layout_card}\nR$1 IN MID 1000 RES\n", card
        assert_includes inputs.schematic, "#{schematic_card}\nR1 IN MID 1K\n", card
      end
    end
  end

  def test_the_pins_of_a_subcircuit_that_follows_a_card_are_not_the_cards
    lines = ["X1 A B", "+ VDD inv", ".SUBCKT inv A B", "+ VDD", "M1 A B VDD VDD pfet W=1U", "+ L=0.15U", ".ENDS"]
    assert_equal ["X1 A B VDD inv", "M1 A B VDD VDD pfet W=1U L=0.15U"], Netgen.cards(lines)
    assert_equal({ "inv1" => "X1", "pfet1" => "M1" }, Netgen.device_names(lines))
  end

  def test_a_comparison_is_known_by_what_netgen_is_given_and_its_version
    inputs = Netgen::Inputs.new("layout", "schematic", "setup", "A", "B")
    key = Netgen.key(inputs, "Netgen 1.5.133")
    changed = [inputs.to_a.tap { |a| a[0] = "layout " }, inputs.to_a.tap { |a| a[1] = "schematic\n" },
               inputs.to_a.tap { |a| a[2] = "setup\n# a comment" }]
    changed.each { |fields| refute_equal key, Netgen.key(Netgen::Inputs.new(*fields), "Netgen 1.5.133"), fields.inspect }
    refute_equal key, Netgen.key(inputs, "Netgen 1.5.134")
    # The names for the user are not what netgen compares.
    assert_equal key, Netgen.key(Netgen::Inputs.new("layout", "schematic", "setup", "X", "Y"), "Netgen 1.5.133")
    assert_nil Netgen.key(inputs, nil)
    # Texts that run into each other are not the same inputs.
    refute_equal Netgen.key(Netgen::Inputs.new("ab", "c", "", "A", "B"), "v"), Netgen.key(Netgen::Inputs.new("a", "bc", "", "A", "B"), "v")
  end
end
