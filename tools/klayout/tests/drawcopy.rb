# The page's pictures drawn from a copy of the layout that the run read (Pages.copy) are the
# pictures drawn from the file, byte for byte, whatever the run does afterwards with the layout
# it copied. Prints "same NAME" or "differs NAME" for each picture.
# Run: klayout -b -r drawcopy.rb -rd scripts=TOOLS/scripts -rd layout=FILE.gds -rd out=DIR
require File.join($scripts, "common")

read = RBA::Layout.new
read.read($layout)
copy = Korax::Pages.copy(read)
# What a deck may do to its layout once the copy is taken: a layer of its own, more shapes.
top = read.top_cells.first
top.shapes(read.layer(1, 0)).insert(RBA::Box.new(top.bbox.left, top.bbox.bottom, top.bbox.right, top.bbox.top))
top.shapes(read.layer(200, 0)).insert(RBA::Box.new(0, 0, 1000, 1000))

from_file = Korax::Pages::Drawing.new($layout)
from_copy = Korax::Pages::Drawing.new($layout, copy)
whole = Korax::Pages::Drawing.window(from_file.extent, *Korax::Pages::OVERVIEW, 1.05)
corner = RBA::DBox.new(whole.left, whole.bottom, whole.left + whole.width / 4, whole.bottom + whole.height / 4)
mark = [[corner, "#ff3030", true]]
{ "overview" => [Korax::Pages::OVERVIEW, whole, []], "marked" => [Korax::Pages::CUT, corner, mark] }
  .each do |name, (size, window, marks)|
  pictures = { from_file => "#{name}-file.png", from_copy => "#{name}-copy.png" }.map do |drawing, file|
    path = File.join($out, file)
    drawing.draw(path, size, window, marks)
    File.binread(path)
  end
  puts "#{pictures.uniq.size == 1 ? "same" : "differs"} #{name}"
end
