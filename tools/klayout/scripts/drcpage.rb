# DRCAA's page: err.html beside err.lyrdb, with the rules and their counts, an overview of the
# layout with every error marked in its rule's colour, and pictures of the first errors of each
# rule that has any.
load File.join(File.dirname(File.expand_path(__FILE__)), "pages.rb")

module Korax
  module Pages
    # An error of the report where the top cell has it: its shapes (micrometres) and their box.
    Error = Struct.new(:shapes, :box)

    # The report's errors of one rule, placed in the top cell. An error found in a cell below
    # the top is shown where the report's first reference of that cell puts it.
    class ReportErrors
      def initialize(database)
        @database = database
        @to_top = {}
      end

      def each(category)
        @database.each_item_per_category(category.rdb_id) do |item|
          error = place(item)
          yield error if error
        end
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

    # rules: the name given; report: where the report will be.
    def self.drc(files, database, rules:, deck:, layout:, layout_name:, report:)
      categories = []
      database.each_category { |category| categories << category }
      total = categories.sum(&:num_items)
      failed = categories.select { |category| category.num_items > 0 }
      colour = failed.each_with_index.to_h { |category, index| [category.rdb_id, PALETTE[index % PALETTE.size]] }
      drawing = Drawing.new(layout)
      errors = ReportErrors.new(database)
      report = Korax.shown(report)
      shown_layout = Korax.shown(layout)

      body = facts([["Layout", "#{html(shown_layout)} (top cell #{html(database.top_cell_name)})"],
                    ["Rule deck", "#{html(rules)} (#{html(Korax.shown(deck))})"],
                    ["Checked", html(now)],
                    ["Report", "#{html(report)}, for the viewer: " \
                               "<code>#{html(Korax.viewer_line(shown_layout, "-m", report))}</code>"]])
      body << if total.zero?
                "<p class=\"verdict\">No errors: the layout passes all #{plural(categories.size, "rule")} of the deck.</p>\n"
              else
                "<p class=\"verdict\">#{plural(total, "error")} in #{plural(failed.size, "rule")} " \
                  "of #{categories.size}.</p>\n"
              end
      body << drc_rules(categories)

      window = Drawing.window(drawing.extent, *OVERVIEW, 1.05)
      marks = []
      failed.each do |category|
        errors.each(category) { |error| marks << [error.box, colour[category.rdb_id]] }
      end
      path, address = files.picture("overview.png")
      drawing.draw(path, OVERVIEW, window, Drawing.frames(marks, window, OVERVIEW))
      body << "<h2>Overview</h2>\n"
      caption = if failed.empty?
                  "The layout #{html(database.top_cell_name)}: no errors."
                else
                  "Every error marked in the colour of its rule: " +
                    legend(failed.map { |c| [colour[c.rdb_id], "#{c.name} (#{c.num_items})"] })
                end
      body << figure(address, OVERVIEW, "The layout #{database.top_cell_name} with its errors marked", caption)

      failed.each_with_index do |category, index|
        body << drc_rule(files, drawing, errors, category, index, colour[category.rdb_id], report)
      end
      title = "DRC of #{layout_name}: #{total.zero? ? "no errors" : plural(total, "error")}"
      files.write(title, body)
    end

    def self.drc_rules(categories)
      rows = categories.map do |category|
        name = html(category.name)
        name = %(<a href="#rule-#{category.rdb_id}">#{name}</a>) if category.num_items > 0
        %(<tr#{category.num_items > 0 ? ' class="bad"' : ""}><td>#{name}</td>) +
          %(<td class="count">#{category.num_items}</td><td>#{html(category.description)}</td></tr>\n)
      end
      "<h2>Rules</h2>\n<table class=\"rules\">\n<tr><th>Rule</th><th>Errors</th><th>Description</th></tr>\n" +
        rows.join + "</table>\n"
    end

    # A rule's section: its text and pictures of its first errors, each in its own surroundings.
    def self.drc_rule(files, drawing, errors, category, index, colour, report)
      section = %(<h2 id="rule-#{category.rdb_id}">#{html(category.name)}: #{plural(category.num_items, "error")}</h2>\n) +
                "<p>#{html(category.description)}</p>\n"
      shown = 0
      errors.each(category) do |error|
        break if shown == CUTS_PER_RULE
        shown += 1
        path, address = files.picture("rule#{index + 1}-#{shown}.png")
        # The error in the middle, with its surroundings: twice its size and a micrometre more.
        around = error.box.enlarged([error.box.width, error.box.height].max / 2 + 1.0)
        window = Drawing.window(around, *CUT, 1.0)
        drawing.draw(path, CUT, window, error.shapes.map { |shape| [shape, colour, true] })
        box = error.box
        caption = "#{html(category.name)} error #{shown} of #{category.num_items}: #{html(category.description)}, " \
                  "at #{point(box.center.x, box.center.y)} &micro;m " \
                  "(from #{point(box.left, box.bottom)} to #{point(box.right, box.top)})"
        section << figure(address, CUT, "#{category.name} error #{shown}", caption)
      end
      rest = category.num_items - shown
      section << "<p>#{plural(rest, "more error")} of this rule in #{html(report)}.</p>\n" if rest > 0
      section
    end
  end
end
