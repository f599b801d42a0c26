# Counts the pixels of each colour in a PNG picture, as KLayout reads it: a line "N pixels of
# RRGGBB" for each colour asked for, in their order.
# Run: klayout -b -r pixels.rb -rd picture=FILE -rd colour=RRGGBB[,RRGGBB...]
picture = RBA::PixelBuffer.read_png($picture)
wanted = $colour.split(",")
counts = Hash.new(0)
picture.height.times { |y| picture.width.times { |x| counts[picture.pixel(x, y) & 0xffffff] += 1 } }
wanted.each { |colour| puts "#{counts[colour.to_i(16)]} pixels of #{colour}" }
