# Loads an error report as the viewer does and says which top cell it belongs to and how many
# markers it holds.
# Run: klayout -b -r reportcheck.rb -rd report=FILE
database = RBA::ReportDatabase.new("")
database.load($report)
puts "top cell #{database.top_cell_name}, #{database.num_items} items"
