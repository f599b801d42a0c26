# Writes the sample layouts of the demo project: 711xx.gds, two poly resistors in series
# (IN - R1 - MID - R2 - 0, 1 kOhm each), and 711xxbad.gds, the same with one resistor body
# too narrow and one metal pad too close to its neighbour.
# Run: klayout -b -r makesample.rb -rd dir=DIRECTORY (or arg1=DIRECTORY, as the Windows starter
# hands over its words)

POLY = [1, 0, "POLY"]
RMARK = [2, 0, "RMARK"]   # marks the resistor bodies: poly under it is resistive
CONT = [3, 0, "CONT"]
METAL = [4, 0, "METAL1"]  # texts on it name the nets

def sample_layout(topname, bad)
  layout = RBA::Layout.new
  layout.dbu = 0.001
  top = layout.create_cell(topname)
  layer = lambda { |l| top.shapes(layout.layer(RBA::LayerInfo.new(l[0], l[1], l[2]))) }
  box = lambda { |l, x1, y1, x2, y2| layer.call(l).insert(RBA::DBox.new(x1, y1, x2, y2)) }
  label = lambda { |name, x, y| layer.call(METAL).insert(RBA::DText.new(name, RBA::DTrans.new(RBA::DVector.new(x, y)))) }

  # Two vertical poly strips 1 um wide and 14 um long, 2 um apart; heads of 2 um at both ends
  # carry the contacts, the 10 um between them is the body (10 squares).
  [0.0, 3.0].each_with_index do |x, i|
    if bad && i == 0
      box.call(POLY, x, 0, x + 1, 2)
      box.call(POLY, x + 0.2, 2, x + 0.8, 12)  # body 0.6 um wide
      box.call(POLY, x, 12, x + 1, 14)
    else
      box.call(POLY, x, 0, x + 1, 14)
    end
    [1.0, 13.0].each { |y| box.call(CONT, x + 0.3, y - 0.2, x + 0.7, y + 0.2) }
  end
  box.call(RMARK, -0.5, 2, 4.5, 12)

  box.call(METAL, 0, 12.5, 1, 13.5)                      # IN, top of R1
  box.call(METAL, bad ? 1.3 : 3, 12.5, 4, 13.5)          # 0, top of R2; 0.3 um from IN when bad
  box.call(METAL, 0, 0.5, 4, 1.5)                        # MID joins the lower heads
  label.call("IN", 0.5, 13)
  label.call("0", 3.5, 13)
  label.call("MID", 2, 1)
  layout
end

dir = $dir || $arg1 || "."
sample_layout("711XX", false).write(File.join(dir, "711xx.gds"))
sample_layout("711XXBAD", true).write(File.join(dir, "711xxbad.gds"))
# Under the Windows starter: the run ended as it should, and the layouts stand.
File.open($temps, "a") { |file| file.puts("done") } unless $temps.to_s.empty?
