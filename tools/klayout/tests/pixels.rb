# Counts the pixels of one colour in a PNG picture, as KLayout reads it.
# Run: klayout -b -r pixels.rb -rd picture=FILE -rd colour=RRGGBB
picture = RBA::PixelBuffer.read_png($picture)
wanted = $colour.to_i(16)
count = 0
picture.height.times { |y| picture.width.times { |x| count += 1 if picture.pixel(x, y) & 0xffffff == wanted } }
puts "#{count} pixels of #{$colour}"
