# The verdict's wording under plain Ruby, without KLayout: the screen's columns and wrapping,
# widths of names that are not ASCII, the summary's counts against the rows, the page's tables,
# and the comparison's reasons as a results database holds them.
# Run: ruby verdict_test.rb
require "minitest/autorun"
require_relative "../scripts/verdict"
require_relative "../scripts/lvsdbreasons"

class VerdictTest < Minitest::Test
  V = Korax::Verdict

  def row(kind, layout, schematic, status = :match, reasons = [])
    V::Row.new(kind: kind, layout: layout, schematic: schematic, status: status, reasons: reasons)
  end

  def circuit(rows, status = :match, layout: "711XX", schematic: "SS", reasons: [])
    V::Circuit.new(layout: layout, schematic: schematic, status: status, reasons: reasons, rows: rows)
  end

  def divider(r2 = "R2 (RES R=1500)", status = :values_differ, reasons = [])
    circuit([row("net", "IN", "IN"), row("net", "MID", "MID", :mismatch), row("net", "0", "0"),
             row("device", "R$1 (RES R=1000)", "R1 (RES R=1000)"),
             row("device", "R$2 (RES R=1000)", r2, status, reasons)], :mismatch)
  end

  # The lines as UTF-8 text, whatever bytes the names came in.
  def screen(circuits, width = 80)
    V.screen_lines(circuits, width).map { |line| line.dup.force_encoding(Encoding::UTF_8) }
  end

  def test_rows_in_columns
    assert_equal ["circuit 711XX = SS: MISMATCH",
                  "  net      IN               = IN               match",
                  "  net      MID              = MID              MISMATCH",
                  "  net      0                = 0                match",
                  "  device   R$1 (RES R=1000) = R1 (RES R=1000)  match",
                  "  device   R$2 (RES R=1000) = R2 (RES R=1500)  values differ"], screen([divider])
  end

  # A side wider than its column: the row on two lines, the schematic's side below, the verdict
  # behind it, or on a line of its own when that is too long; words cut only when longer than a line.
  def test_rows_too_wide_for_their_columns
    long = "R2 (DEMO_PR__RES_POLY_HIGH_SHEET_100 R=1500)"
    lines = screen([divider(long)])
    assert_equal ["  device   R$2 (RES R=1000)", "           = #{long}  values differ"], lines.last(2)
    assert_equal "  device   R$1 (RES R=1000) = R1 (RES R=1000)  match", lines[4]
    kit = circuit([row("net", "MID", "MID", :mismatch), row("device", "R$1 (#{long[4..]}", long)])
    assert_equal ["circuit 711XX = SS: match", "  net      MID = MID  MISMATCH", "  device   R$1 (#{long[4..]}",
                  "           = #{long}  match"], screen([kit])
    narrow = screen([divider(long)], 40)
    assert_equal ["           = R2", "             (DEMO_PR__RES_POLY_HIGH_...", "             R=1500)  values differ"],
                 narrow.last(3)
    assert_equal ["           = R2", "             (DEMO_PR__RES_POLY...", "             R=1500)",
                  "             values differ"], screen([divider(long)], 34).last(4)
    assert(narrow.all? { |line| line.size <= 40 }, narrow.join("\n"))
  end

  # Names that are not ASCII take a column a character, wide characters two, whether the names
  # came as UTF-8 text or as the bytes of a netlist read as it is; bytes that are not UTF-8 one each.
  def test_columns_of_names_that_are_not_ascii
    [["µA", "ÄÖ", 2], ["µA".b, "ÄÖ".b, 2], ["电阻", "电阻".b, 4], ["\xB5A".b, "\xC4\xD6".b, 2],
     ["e\u0301", "é", 1]].each do |layout, schematic, width|
      assert_equal width, V.columns(layout), layout.inspect
      assert_equal width, V.columns(schematic), schematic.inspect
      lines = V.screen_lines([circuit([row("net", layout, schematic), row("net", "IN", "IN", :mismatch)])], 80)
      first, second = lines.drop(1).map { |line| V.characters(line).join }
      equals = ->(line) { V.columns(V.characters(line).take_while { |c| c != "=" }.join) }
      assert_equal equals.call(second), equals.call(first), [first, second].inspect
      assert_equal V.columns(second) - 3, V.columns(first), [first, second].inspect
    end
    assert_equal "电...", V.wrapped("电阻电阻电阻", 10, "", "     ").first.dup.force_encoding(Encoding::UTF_8)
  end

  # A reason stands below what it explains, under the sides, within the screen's width.
  def test_reasons_below_their_row_and_circuit
    pin = "No equivalent pin VPB from reference netlist found in netlist sky130_fd_sc_hd__inv_1 of the layout"
    lines = screen([circuit([row("pin", nil, "VPB", :no_partner), row("net", "A", "A")], :mismatch,
                            reasons: [pin]),
                    divider("R2 (RES R=1500)", :values_differ, ["R: 1000 in the layout, 1500 in the schematic"])])
    assert_equal ["circuit 711XX = SS: MISMATCH",
                  "           No equivalent pin VPB from reference netlist found in netlist",
                  "           sky130_fd_sc_hd__inv_1 of the layout",
                  "  pin      - = VPB  no partner",
                  "  net      A = A    match"], lines.first(5)
    assert_equal ["  device   R$2 (RES R=1000) = R2 (RES R=1500)  values differ",
                  "             R: 1000 in the layout, 1500 in the schematic"], lines.last(2)
    assert(lines.all? { |line| line.size <= 80 })
  end

  # The counts are those of the rows: the larger side of each kind, pins where there are rows of them.
  def test_counts_agree_with_rows
    [[[divider], "2 of 3 nets and 1 of 2 devices match"],
     [[circuit([row("net", "IN", "IN"), row("net", "A", nil, :no_partner), row("net", nil, "B", :no_partner),
                row("device", "R$1", "R1", :alike), row("instance", "X", "X")])], "1 of 2 nets and 1 of 1 devices match"],
     [[circuit([row("net", "A", "A"), row("pin", "A", "A"), row("pin", nil, "VPB", :no_partner)], :mismatch),
       circuit([row("device", "M$1", "M1", :values_differ)], :skipped)], "1 of 1 nets, 0 of 1 devices and 1 of 2 pins match"],
     [[], "0 of 0 nets and 0 of 0 devices match"]].each do |circuits, expected|
      assert_equal expected, V.counts(circuits)
    end
    assert_equal "MISMATCH - the layout 711XX differs from the schematic SS (2 of 3 nets and 1 of 2 devices match)",
                 V.summary(false, "711XX", "SS", V.counts([divider]))
    assert_equal "MATCH - the layout 711XX is the schematic SS", V.line(true, "711XX", "SS")
  end

  def test_words_and_what_corresponds
    [[:match, "match", true], [:alike, "match (one of several alike)", true], [:values_differ, "values differ", false],
     [:classes_differ, "classes differ", false], [:mismatch, "MISMATCH", false]].each do |status, word, matched|
      assert_equal word, V.word(status)
      assert_equal matched, V.matched?(row("net", "A", "A", status))
      refute V.matched?(row("net", "A", nil, status))
    end
    assert_equal "circuit - = INV: not compared (a circuit inside does not match)",
                 V.title(circuit([], :skipped, layout: nil, schematic: "INV"))
    assert_equal "match (nets paired among several alike)", V.word(:alike, circuit: true)
  end

  # The page: rows without a partner first, then in the screen's order, with their reasons.
  def test_page_table
    title, reasons, cells = V.table(circuit([row("net", "IN", "IN"), row("device", "R$2", nil, :no_partner),
                                             row("device", "R$1", "R1", :values_differ, ["R: 1 in the layout, 2 in the schematic"])],
                                            :mismatch, reasons: ["why"]))
    assert_equal "circuit 711XX = SS: MISMATCH", title
    assert_equal ["why"], reasons
    assert_equal [["device", "R$2", "-", "no partner", [], false], ["net", "IN", "IN", "match", [], true],
                  ["device", "R$1", "R1", "values differ", ["R: 1 in the layout, 2 in the schematic"], false]], cells
    lone = circuit([], :no_partner, layout: nil)
    assert_equal [lone, divider], V.page_order([divider, lone])
  end

end

class LvsdbReasonsTest < Minitest::Test
  R = Korax::LvsdbReasons

  SHORT = <<~'LVSDB'
    #%lvsdb-klayout
    J(
     X(CHAIN
      N(1 I('Z(' ))
     )
    )
    Z(
     X(CHAIN SS S B('Circuits CHAIN and SS could not be compared because the following subcircuits failed to compare:\n  A: inv_1\n  B: INV_1')
      Z(
      )
     )
     X('a b(2)' INV_1 X
      L(
       M(E B('No equivalent pin VPB from reference netlist found in netlist.\nThis is an indication that a physical connection is not made to the subcircuit.'))
       M(W B('Pin \'VPWR\' (of the circuit) differs'))
      )
      Z(
       N(1 1 1)
       P(() 3 0)
      )
     )
     X(() LONELY X
     )
    )
  LVSDB

  def test_reasons_of_each_circuit_pair
    assert_equal({ %w[CHAIN SS] => ["Circuits CHAIN and SS could not be compared because the following subcircuits failed to compare:",
                                     "A: inv_1", "B: INV_1"],
                   ["a b(2)", "INV_1"] => ["No equivalent pin VPB from reference netlist found in netlist.",
                                           "This is an indication that a physical connection is not made to the subcircuit.",
                                           "Pin 'VPWR' (of the circuit) differs"],
                   [nil, "LONELY"] => [] }, R.of(SHORT))
  end

  # The long form's words, its comments, and what is no database at all.
  def test_long_form_and_other_text
    long = SHORT.sub(/^Z\(/, "# Cross reference (of the circuits)\nxref(").gsub(/\bX\(/, "circuit(").gsub("L(", "log(")
                .gsub("M(E", "entry(error").gsub("M(W", "entry(warning").gsub(" B(", " description(")
    assert_equal R.of(SHORT), R.of(long)
    ["", "no database", "Z(", "Z(X(A B X L(M(E B('cut short", "\xff\xfe(((".b].each do |text|
      assert_kind_of Hash, R.of(text), text.inspect
    end
    assert_equal({ %w[A B] => [] }, R.of("Z(X(A B X L(M(E B('cut short"))
  end
end
