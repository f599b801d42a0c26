# The caption of the LVS page's picture under plain Ruby, without KLayout: it says what differs,
# pins included, which the picture does not draw.
# Run: ruby caption_test.rb
require "minitest/autorun"
require_relative "../scripts/lvspage"

class CaptionTest < Minitest::Test
  V = Korax::Verdict
  P = Korax::Pages

  def pin(layout, schematic, status)
    V::Row.new(kind: "pin", layout: layout, schematic: schematic, status: status, reasons: [])
  end

  # A cell of a chain whose VPB and VPWR are not connected at the top: the layout's cell lacks
  # them, every net and device matches.
  def chain_cell(*pins)
    net = V::Row.new(kind: "net", layout: "Y", schematic: "Y", status: :match, reasons: [])
    [V::Circuit.new(layout: "inv_1", schematic: "INV_1", status: :mismatch, reasons: [],
                    rows: [net, pin("VGND", "VGND", :match), *pins])]
  end

  def caption(circuits, nets: [])
    P.difference_caption(nets, [], P.differing_pins(circuits))
  end

  def test_what_differs_is_said
    alone = [pin(nil, "VPB", :no_partner), pin(nil, "VPWR", :no_partner)]
    {
      "only pins" => [chain_cell(*alone), [],
                      "No net or device of the layout differs; its pins do: VPB and VPWR of inv_1 " \
                      "(no partner in the layout). The tables give them."],
      "a pin of each side and one of a pair" => [
        chain_cell(pin(nil, "VPB", :no_partner), pin("VPB2", nil, :no_partner), pin("A&B", "A", :mismatch)), [],
        "No net or device of the layout differs; its pins do: VPB of inv_1 (no partner in the layout); " \
        "VPB2 of inv_1 (no partner in the schematic); A&amp;B of inv_1 (differs from its partner). The tables give them."
      ],
      "nothing of the layout's side" => [chain_cell, [],
                                         "Nothing of the layout's side differs: what has no partner is in the schematic only."]
    }.each do |what, (circuits, nets, expected)|
      assert_equal expected, caption(circuits, nets: nets), what
    end
  end

  def test_pins_follow_the_nets_drawn
    net = P::Drawn.new("MID", nil, [], false, "#ff0000")
    said = caption(chain_cell(pin(nil, "VPB", :no_partner)), nets: [net])
    assert_match(/net MID \(differs from its partner\)/, said)
    assert said.end_with?(" Pins that do not match: VPB of inv_1 (no partner in the layout)."), said
  end
end
