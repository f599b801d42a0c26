# Loads an error report as the viewer does and says which top cell it belongs to and how many
# markers it holds, then each rule with its count.
# Run: klayout -b -r reportcheck.rb -rd report=FILE
database = RBA::ReportDatabase.new("")
database.load($report)
puts "top cell #{database.top_cell_name}, #{database.num_items} items"
database.each_category { |category| puts "rule #{category.name} #{category.num_items}" }
