# Layouts of MOS cells in the shape a kit's cells take, for the LVS tests with kit/mos/kitmos.lvs:
#   nfet.gds   top NFET: one nfet_03v3 of W 0.36 um, L 0.28 um, nets D G S B (B by a tap)
#   nfetu.gds  top NFETU: the same with its nets named DÄÖ Gµ S B
#   inv.gds    top INV: an inverter, nfet_03v3 of W 0.65 and pfet_03v3 of W 1, nets A Y VGND VNB VPWR VPB
#   chain.gds  top CHAIN: two instances of that inverter as cell inv_1, IN - X1 - MID - X2 - OUT,
#              VGND joined at the top, VPWR, VPB and VNB of each left unconnected there
# Layers: 21/0 NWELL, 22/0 COMP (active), 23/0 PWELL, 30/0 POLY, 31/0 PPLUS, 33/0 CONT,
# 34/0 METAL1 with the net names as texts.
# Run: klayout -b -r makemos.rb -rd dir=DIRECTORY

NWELL = [21, 0]
COMP = [22, 0]
PWELL = [23, 0]
POLY = [30, 0]
PPLUS = [31, 0]
CONT = [33, 0]
METAL = [34, 0]

class Drawing
  def initialize(layout, cell, dx = 0.0)
    @layout = layout
    @cell = cell
    @dx = dx
  end

  def box(layer, x1, y1, x2, y2)
    @cell.shapes(@layout.layer(*layer)).insert(RBA::DBox.new(x1 + @dx, y1, x2 + @dx, y2))
  end

  def label(name, x, y)
    @cell.shapes(@layout.layer(*METAL)).insert(RBA::DText.new(name, RBA::DTrans.new(RBA::DVector.new(x + @dx, y))))
  end

  # A contact with its metal pad, centred at x, y; the pad is labelled name, when given.
  def contact(x, y, name = nil)
    box(CONT, x - 0.1, y - 0.1, x + 0.1, y + 0.1)
    box(METAL, x - 0.15, y - 0.15, x + 0.15, y + 0.15)
    label(name, x, y) if name
  end

  # A transistor at y of width w, the source's contact on the left, the drain's on the right,
  # the gate's poly from below to above the active area, and a tap of its well on the right.
  def transistor(y, w, p:, source:, drain:, tap:)
    box(COMP, 0, y, 1.2, y + w)
    box(PPLUS, -0.1, y - 0.1, 1.3, y + w + 0.1) if p
    box(POLY, 0.46, y - 0.25, 0.74, y + w + 0.25)
    contact(0.2, y + 0.18, source)
    contact(1.0, y + 0.18, drain)
    box(COMP, 1.6, y, 2.0, y + 0.4)
    box(PPLUS, 1.5, y - 0.1, 2.1, y + 0.5) unless p
    contact(1.8, y + 0.2, tap)
  end

  # The gate's poly pad below the transistor at y, with its contact.
  def gate_pad(y, name)
    box(POLY, 0.35, y - 0.85, 0.85, y - 0.25)
    contact(0.6, y - 0.6, name)
  end
end

def new_layout
  layout = RBA::Layout.new
  layout.dbu = 0.001
  layout
end

# The inverter: the nfet at y 0, the pfet in its n-well at y 2.5, one poly gate, the drains
# joined by metal (Y).
def inverter(drawing, nfet_w)
  drawing.box(PWELL, -0.5, -1.0, 2.5, 1.6)
  drawing.transistor(0, nfet_w, p: false, source: "VGND", drain: nil, tap: "VNB")
  drawing.gate_pad(0, "A")
  drawing.box(NWELL, -0.5, 2.0, 2.5, 4.0)
  drawing.transistor(2.5, 1.0, p: true, source: "VPWR", drain: nil, tap: "VPB")
  drawing.box(POLY, 0.46, nfet_w + 0.25, 0.74, 2.25)
  drawing.box(METAL, 0.9, 0.03, 1.1, 2.83)
  drawing.label("Y", 1.0, 1.5)
end

dir = $dir || "."

# The nfet, its nets named d, g, s and b.
def nfet(dir, name, d, g, s, b)
  layout = new_layout
  nfet = Drawing.new(layout, layout.create_cell(name.upcase))
  nfet.box(PWELL, -0.5, -1.0, 2.5, 1.0)
  nfet.transistor(0, 0.36, p: false, source: s, drain: d, tap: b)
  nfet.gate_pad(0, g)
  layout.write(File.join(dir, "#{name}.gds"))
end

nfet(dir, "nfet", "D", "G", "S", "B")
nfet(dir, "nfetu", "DÄÖ", "Gµ", "S", "B")

layout = new_layout
inverter(Drawing.new(layout, layout.create_cell("INV")), 0.65)
layout.write(File.join(dir, "inv.gds"))

layout = new_layout
cell = layout.create_cell("inv_1")
inverter(Drawing.new(layout, cell), 0.65)
top = layout.create_cell("CHAIN")
[0.0, 4.0].each { |x| top.insert(RBA::DCellInstArray.new(cell.cell_index, RBA::DTrans.new(RBA::DVector.new(x, 0)))) }
wires = Drawing.new(layout, top)
# MID: from X1's Y up, over both cells and down on the right to X2's gate pad.
[[0.9, 2.7, 1.1, 5.0], [0.9, 4.8, 7.0, 5.0], [6.8, -0.75, 7.0, 5.0], [4.6, -0.75, 7.0, -0.55]].each do |wire|
  wires.box(METAL, *wire)
end
wires.label("MID", 6.9, 2.0)
# VGND: the two sources joined below the cells.
[[0.05, -2.4, 0.35, 0.1], [4.05, -2.4, 4.35, 0.1], [0.05, -2.4, 4.35, -2.2]].each { |wire| wires.box(METAL, *wire) }
wires.label("VGND", 2.0, -2.3)
wires.label("IN", 0.6, -0.6)
wires.label("OUT", 5.0, 1.5)
layout.write(File.join(dir, "chain.gds"))
