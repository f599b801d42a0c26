# DRCAA's page: err.html beside err.lyrdb. What a designer reads first comes first: the
# verdict, an overview of the layout with every error marked in its rule's colour, the rules
# with errors, each with pictures of its first errors and the place of every one; the rules
# without errors come last, folded.
require_relative "pages"

module Korax
  module Pages
    # An error of the report where the top cell has it: its shapes (micrometres) and their box.
    Error = Struct.new(:shapes, :box)
    # A rule's errors: the box of every one, and the first few whole.
    RuleErrors = Struct.new(:boxes, :first)

    # The report's errors of one rule, placed in the top cell. An error found in a cell below
    # the top is shown where the report's first reference of that cell puts it.
    class ReportErrors
      def initialize(database)
        @database = database
        @to_top = {}
      end

      # A rule's errors read once: the box of each, and the first few whole, for pictures.
      def rule(category)
        boxes = []
        first = []
        @database.each_item_per_category(category.rdb_id) do |item|
          error = place(item) or next
          boxes << error.box
          first << error if first.size < CUTS_PER_RULE
        end
        RuleErrors.new(boxes, first)
      end

      private

      def place(item)
        trans = to_top(item.cell_id)
        shapes = []
        item.each_value { |value| shapes.concat(Pages.value_shapes(value).map { |shape| shape.transformed(trans) }) }
        return nil if shapes.empty?
        box = shapes.map(&:bbox).reduce(:+)
        Error.new(shapes, box)
      end

      def to_top(cell_id, depth = 0)
        @to_top[cell_id] ||= begin
          cell = @database.cell_by_id(cell_id)
          reference = nil
          cell&.each_reference { |r| reference ||= r }
          if reference.nil? || depth > 100
            RBA::DCplxTrans.new
          else
            to_top(reference.parent_cell_id, depth + 1) * reference.trans
          end
        end
      end
    end

    # A report value as shapes a marker draws: an edge pair as the area between its edges, or
    # its two edges where they enclose none.
    def self.value_shapes(value)
      if value.is_edge_pair?
        pair = value.edge_pair
        area = pair.polygon(0)
        area.area > 0 ? [area] : [pair.first, pair.second]
      elsif value.is_polygon? then [value.polygon]
      elsif value.is_box? then [value.box]
      elsif value.is_edge? then [value.edge]
      elsif value.is_path? then [value.path.polygon]
      else []
      end
    end

    # rules: the name given; report: where the report will be; read: the layout as the run read
    # it (Pages.copy), or nil to read the file.
    def self.drc(files, database, rules:, deck:, layout:, layout_name:, report:, read: nil)
      categories = []
      database.each_category { |category| categories << category }
      total = categories.sum(&:num_items)
      failed, passed = categories.partition { |category| category.num_items > 0 }
      # The view draws markers of a higher colour value over those of a lower one, whatever
      # order they are made in: the rules with fewest errors get the highest, so that their
      # marks lie on top of those of rules with many.
      fewest_first = failed.each_with_index.sort_by { |category, index| [category.num_items, index] }.map(&:first)
      colour = fewest_first.zip(colours(failed.size).sort.reverse).to_h { |category, own| [category.rdb_id, own] }
      drawing = Drawing.new(layout, read)
      errors = ReportErrors.new(database)
      found = failed.to_h { |category| [category.rdb_id, errors.rule(category)] }
      report = Korax.shown(report)
      shown_layout = Korax.shown(layout)

      body = if total.zero?
               "<p class=\"verdict\">No errors: the layout passes all #{plural(categories.size, "rule")} of the deck.</p>\n"
             else
               "<p class=\"verdict\">#{plural(total, "error")} in #{plural(failed.size, "rule")} " \
                 "of #{categories.size}.</p>\n"
             end
      body << facts([["Layout", "#{html(shown_layout)} (top cell #{html(database.top_cell_name)})"],
                     ["Rule deck", "#{html(rules)} (#{html(Korax.shown(deck))})"],
                     ["Checked", html(now)],
                     ["Report", "#{html(report)}, for the viewer: " \
                                "<code>#{html(Korax.viewer_line(shown_layout, "-m", report))}</code>"]])

      window = Drawing.window(drawing.extent, *OVERVIEW, 1.05)
      path, address = files.picture("overview.png")
      drawing.draw(path, OVERVIEW, window, overview_marks(fewest_first, found, colour, window))
      body << "<h2>Overview</h2>\n"
      caption = if failed.empty?
                  "The layout #{html(database.top_cell_name)}: no errors."
                else
                  "Every error marked in the colour of its rule: " +
                    legend(failed.map { |c| [colour[c.rdb_id], "#{c.name} (#{c.num_items})"] })
                end
      body << figure(address, OVERVIEW, "The layout #{database.top_cell_name} with its errors marked", caption)

      unless failed.empty?
        body << "<h2>Rules with errors</h2>\n" << drc_rules(failed)
        failed.each_with_index do |category, index|
          body << drc_rule(files, drawing, found[category.rdb_id], category, index, colour[category.rdb_id])
        end
      end
      unless passed.empty?
        body << "<details><summary>#{plural(passed.size, "rule")} without errors</summary>\n" \
                "#{drc_rules(passed)}</details>\n"
      end
      title = "DRC of #{layout_name}: #{total.zero? ? "no errors" : plural(total, "error")}"
      files.write(title, body)
    end

    # The overview's frames, those of the rules with fewest errors first, as they lie on top.
    def self.overview_marks(fewest_first, found, colour, window)
      marks = fewest_first.flat_map do |category|
        found[category.rdb_id].boxes.map { |box| [box, colour[category.rdb_id]] }
      end
      Drawing.frames(marks, window, OVERVIEW)
    end

    def self.drc_rules(categories)
      rows = categories.map do |category|
        name = html(category.name)
        name = %(<a href="#rule-#{category.rdb_id}">#{name}</a>) if category.num_items > 0
        %(<tr#{category.num_items > 0 ? ' class="bad"' : ""}><td>#{name}</td>) +
          %(<td class="count">#{category.num_items}</td><td>#{html(category.description)}</td></tr>\n)
      end
      "<table class=\"rules\">\n<tr><th>Rule</th><th>Errors</th><th>Description</th></tr>\n" +
        rows.join + "</table>\n"
    end

    # A rule's section: its text, pictures of its first errors, each in its own surroundings,
    # and where each of its errors lies when there are more than the pictures show.
    def self.drc_rule(files, drawing, found, category, index, colour)
      section = %(<h2 id="rule-#{category.rdb_id}">#{html(category.name)}: #{plural(category.num_items, "error")}</h2>\n) +
                "<p>#{html(category.description)}</p>\n"
      found.first.each.with_index(1) do |error, number|
        path, address = files.picture("rule#{index + 1}-#{number}.png")
        # The error in the middle, with its surroundings: twice its size and a micrometre more.
        around = error.box.enlarged([error.box.width, error.box.height].max / 2 + 1.0)
        window = Drawing.window(around, *CUT, 1.0)
        drawing.draw(path, CUT, window, error.shapes.map { |shape| [shape, colour, true] })
        caption = "#{html(category.name)} error #{number} of #{category.num_items}: #{html(category.description)}, " \
                  "at #{where(error.box)}"
        section << figure(address, CUT, "#{category.name} error #{number}", caption)
      end
      section << drc_places(category, found.boxes) if found.boxes.size > CUTS_PER_RULE
      section
    end

    # Every error of a rule by its place, folded when the list is long.
    def self.drc_places(category, boxes)
      rows = boxes.each.with_index(1).map do |box, number|
        "<tr><td class=\"count\">#{number}</td><td>#{point(box.center.x, box.center.y)}</td>" \
          "<td>#{point(box.left, box.bottom)}</td><td>#{point(box.right, box.top)}</td></tr>\n"
      end
      %(<details#{boxes.size > OPEN_PLACES ? "" : " open"}><summary>Where each of the #{boxes.size} errors lies</summary>\n) +
        %(<table class="errors"><caption>#{html(category.name)}: #{plural(boxes.size, "error")}, in &micro;m</caption>\n) +
        "<tr><th>Error</th><th>At</th><th>From</th><th>To</th></tr>\n#{rows.join}</table></details>\n"
    end

    # "(x, y) µm (from (l, b) to (r, t))"
    def self.where(box)
      "#{point(box.center.x, box.center.y)} &micro;m (from #{point(box.left, box.bottom)} to #{point(box.right, box.top)})"
    end
  end
end
