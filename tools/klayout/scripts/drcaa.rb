# DRCAA: runs a KLayout DRC deck on a layout, writes the error report for the viewer and prints
# each rule's count and the total. Violations are results: the status is 0 whenever the check
# ran, 2 when it could not (a missing layout or deck, a deck that fails).
load File.join(File.dirname(File.expand_path(__FILE__)), "common.rb")

Korax.adapter("DRCAA") do
  rules = Korax.arg(1)
  layout_name = Korax.arg(2)
  report_name = Korax.with_extension(Korax.arg(3), ".lyrdb")

  layout, deck, report = Korax.deck_run($decks, rules, layout_name, report_name)

  $input = layout
  $report = report
  drc = DRC::DRCEngine.new
  drc._start("DRC: #{deck}")
  Korax.open_layout(drc, layout)
  drc.report("#{rules} on #{layout_name}", report)
  Korax.run_deck(drc, deck)
  puts "DRCAA: rules #{rules} (#{Korax.shown(deck)}) on layout #{layout_name} (#{Korax.shown(layout)})"
  drc._finish

  File.exist?(report) or Korax.stop("the rule deck #{Korax.shown(deck)} wrote no report to #{Korax.shown(report)}")
  database = RBA::ReportDatabase.new("")
  database.load(report)
  categories = []
  database.each_category { |category| categories << category }

  width = ([8] + categories.map { |c| c.name.size }).max
  total = 0
  categories.each do |category|
    total += category.num_items
    puts format("  %-*s %6d  %s", width, category.name, category.num_items, category.description)
  end
  errors = total == 1 ? "1 error" : "#{total} errors"
  puts "DRCAA: #{errors} in total, written to #{Korax.shown(report)}"
  if total > 0
    puts "DRCAA: to see them: klayout #{Korax.shown(layout)} -m #{Korax.shown(report)}"
  end
end
