# Pages of the results for a browser, for a designer without the layout viewer at hand: err.html
# beside DRCAA's report, LAYOUT.html beside lvs's database. A page stands alone: plain HTML
# with its pictures in the folder named after it (err_files), no script, nothing fetched from
# anywhere. The pictures are drawn by KLayout's own layout view in batch mode, at a fixed size
# whatever the size of the layout, in the layer colours of the project's .lyp file when it has
# one and KLayout's defaults otherwise.
require "fileutils"
require_relative "session"

module Korax
  module Pages
    OVERVIEW = [800, 600].freeze
    CUT = [400, 300].freeze
    # Pictures per rule: the first few errors are enough to see what the rule finds.
    CUTS_PER_RULE = 3
    # Marker colours that stand out on the view's black background and from one another; more
    # are made by colours when a picture needs them.
    PALETTE = %w[#ff3030 #30ff30 #ffff00 #00e0ff #ff40ff #ff9000 #ffffff #a080ff #80ffc0 #ff8080].freeze
    # Devices of the LVS picture: higher than any colour its nets get, so that they lie on top.
    DEVICE_ALONE = "#ffffff"
    DEVICE_DIFFERS = "#ffff80"
    # Marks in the overview are at least this many pixels wide, so that an error of a few
    # nanometres on a layout of millimetres is still seen.
    MARK_PIXELS = 9
    # A frame where frames of other colours are already grows by this many pixels for each of
    # them, so that frames of the same place show as rings around one another.
    RING_PIXELS = 3
    # A list of places longer than this is folded below the pictures.
    OPEN_PLACES = 12
    # Net shapes drawn over the layout for one LVS picture; nets beyond it get their frame only.
    MAX_NET_SHAPES = 2000

    # The page beside a result: err.lyrdb -> err.html, 711XX.lvsdb -> 711XX.html.
    def self.page_path(result)
      result.sub(/\.[^.\/]*\z/, "") + ".html"
    end

    # The folder of a page's pictures: err.html -> err_files.
    def self.folder_path(page)
      page.sub(/\.html\z/, "") + "_files"
    end

    # Removes the pictures of an earlier page. The folder holds only pictures that the adapter
    # drew; one that holds anything else is the user's, and the run stops before it is touched.
    def self.clear_pictures(page)
      folder = folder_path(page)
      return unless File.exist?(folder) || File.symlink?(folder)
      entries = File.directory?(folder) && !File.symlink?(folder) ? Dir.children(folder) : nil
      unless entries&.all? { |entry| entry.end_with?(".png") && File.file?(File.join(folder, entry)) }
        Korax.stop("#{Korax.shown(folder)} is not the folder of pictures of an earlier page " \
                   "(it holds other files); it is left as it is, move it away to run")
      end
      entries.each { |entry| File.delete(File.join(folder, entry)) }
      Dir.rmdir(folder)
    end

    # count marker colours, each its own: the palette's, then hues spread around the circle
    # (by the golden angle) at three brightnesses and two strengths, each kept only when it is
    # far enough from those before it to be told apart, as long as the circle has room; only
    # those that the block accepts, when one is given.
    def self.colours(count, &accept)
      accept ||= ->(_) { true }
      colours = PALETTE.select(&accept).first(count)
      taken = colours.map { |colour| rgb(colour) }
      step = 0
      while colours.size < count
        colour = hsv(step * 137.508 % 360, [0.85, 0.5][step / 3 % 2], [1.0, 0.75, 0.55][step % 3])
        channels = rgb(colour)
        apart = taken.map { |other| channels.zip(other).sum { |a, b| (a - b).abs } }.min || 765
        if apart >= (step < 1000 ? 60 : 1) && accept.call(colour)
          colours << colour
          taken << channels
        end
        step += 1
      end
      colours
    end

    def self.hsv(hue, saturation, value)
      channel = lambda do |n|
        k = (n + hue / 60) % 6
        value - value * saturation * [[k, 4 - k, 1].min, 0].max
      end
      format("#%02x%02x%02x", *[5, 3, 1].map { |n| (channel[n] * 255).round })
    end

    def self.rgb(colour)
      colour.delete("#").scan(/../).map { |c| c.to_i(16) }
    end

    HTML_ESCAPES = { "&" => "&amp;", "<" => "&lt;", ">" => "&gt;", '"' => "&quot;", "'" => "&#39;" }.freeze

    # Called for every cell of a page's tables (tens of thousands on a large netlist): a text that
    # is valid UTF-8 and has nothing to escape is taken as it is, neither scrubbed nor rewritten.
    def self.html(text)
      text = text.to_s.dup.force_encoding(Encoding::UTF_8)
      text = text.scrub("?") unless text.valid_encoding?
      text.match?(/[&<>"']/) ? text.gsub(/[&<>"']/, HTML_ESCAPES) : text
    end

    # A file name as a relative address inside the page.
    def self.address(name)
      name.b.gsub(%r{[^A-Za-z0-9._~/-]}) { |c| format("%%%02X", c.ord) }
    end

    def self.micrometres(value)
      format("%.3f", value).sub(/\.?0+\z/, "")
    end

    def self.point(x, y)
      "(#{micrometres(x)}, #{micrometres(y)})"
    end

    def self.plural(count, one, many = "#{one}s")
      "#{count} #{count == 1 ? one : many}"
    end

    # The project's layer colours: the .lyp file named as the layout, or else the only .lyp
    # file in the current directory; nil for KLayout's defaults.
    def self.layer_colours(layout)
      own = Korax.find(File.dirname(layout), File.basename(layout).sub(/\.[^.]*\z/, "") + ".lyp")
      return own if own
      all = Dir.children(Dir.pwd).select { |entry| entry.downcase.end_with?(".lyp") }.sort
      return Korax.find(Dir.pwd, all.first) if all.size == 1
      Korax.session.log.line "pages: #{all.size} .lyp files here and none named as the layout; KLayout's default colours" if all.size > 1
      nil
    end

    # The page and its pictures, written under their temporary names and put in place by commit.
    class Files
      def initialize(results, page)
        @results = results
        @page = page
        @folder = Pages.folder_path(page)
        @pictures = results.temporary(@folder)
      end

      # Where a picture is drawn, and its address in the page. The folder is made with the
      # first picture: a page without pictures has none.
      def picture(name)
        FileUtils.mkdir_p(@pictures)
        [File.join(@pictures, name), Pages.address("#{File.basename(@folder)}/#{name}")]
      end

      def write(title, body)
        File.write(@results.temporary(@page), Pages.document(title, body))
      end

      def commit
        @results.commit(@folder)
        @results.commit(@page)
      end
    end

    # A copy of a layout that the run has read already, for a Drawing of it: the page shows the
    # layout as it was read, whatever the deck does with its own afterwards, without a second
    # reading of the file.
    def self.copy(layout)
      layout.dup
    end

    # The layout as KLayout's view draws it, with markers over it for one picture at a time.
    class Drawing
      # layout: the file; read: a copy of it already read (Pages.copy), which the view takes
      # over, or nil to read the file.
      def initialize(layout, read = nil)
        @view = RBA::LayoutView.new
        read ? @view.show_layout(read, true) : @view.load_layout(layout, true)
        @view.max_hier
        colours = Pages.layer_colours(layout)
        begin
          @view.load_layer_props(colours, true) if colours
        rescue StandardError => e
          Korax.session.log.line "pages: the layer colours of #{Korax.shown(colours)} cannot be read " \
                                 "(#{Korax.first_line(e)}); KLayout's default colours"
          @view.clear_layers
        end
        @view.add_missing_layers
        cell = @view.active_cellview.cell
        @extent = cell && !cell.dbbox.empty? ? cell.dbbox : RBA::DBox.new(-1, -1, 1, 1)
      end

      attr_reader :extent

      # The box that the picture shows: around the given one, in the picture's proportions.
      def self.window(box, width, height, margin)
        w = [box.width * margin, 1e-3].max
        h = [box.height * margin, 1e-3].max
        w = [w, h * width / height].max
        h = w * height / width
        center = box.center
        RBA::DBox.new(center.x - w / 2, center.y - h / 2, center.x + w / 2, center.y + h / 2)
      end

      # marks: [shape, colour, filled] with shapes in micrometres (DBox, DPolygon, DEdge).
      def draw(path, size, window, marks)
        markers = marks.map do |shape, colour, filled|
          marker = RBA::Marker.new(@view)
          marker.set(shape)
          marker.color = colour.delete("#").to_i(16)
          marker.line_width = 2
          marker.vertex_size = 0
          # Pattern 0 is solid, 1 hollow; a filled mark shows the area that breaks a rule.
          marker.dither_pattern = filled ? 5 : 1
          marker
        end
        @view.save_image_with_options(path, size[0], size[1], 0, 0, 0.0, window, false)
      ensure
        markers&.each(&:_destroy)
      end

      # A frame of at least MARK_PIXELS around each box in a picture of window at size, so that
      # every item is seen whatever its size. Marks of one colour that fall together are drawn
      # once; one that falls where frames of other colours are already is drawn around them.
      # Marks come uppermost first.
      def self.frames(boxes_and_colours, window, size)
        pixel = window.width / size[0]
        least = pixel * MARK_PIXELS
        seen = {}
        rings = Hash.new(0)
        boxes_and_colours.filter_map do |box, colour|
          center = box.center
          place = [(center.x / pixel / 3).round, (center.y / pixel / 3).round,
                   (box.width / pixel / 3).round, (box.height / pixel / 3).round]
          next if seen[[colour, place]]
          seen[[colour, place]] = true
          grow = rings[place] * RING_PIXELS * pixel
          rings[place] += 1
          w = [box.width, least].max / 2 + grow
          h = [box.height, least].max / 2 + grow
          [RBA::DBox.new(center.x - w, center.y - h, center.x + w, center.y + h), colour, false]
        end
      end
    end

    STYLE = <<~CSS.freeze
      body { font-family: sans-serif; margin: 1.5em; color: #202020; max-width: 60em; }
      h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 1.5em; }
      table { border-collapse: collapse; margin: 0.5em 0; }
      th, td { border: 1px solid #c0c0c0; padding: 0.2em 0.6em; text-align: left; vertical-align: top; }
      th { background: #f0f0f0; }
      td.count { text-align: right; }
      tr.bad td { background: #fff0f0; }
      .swatch { display: inline-block; width: 1em; height: 1em; border: 1px solid #808080;
                vertical-align: middle; margin: 0 0.3em 0 1em; }
      figure { margin: 1em 0; } figcaption { margin-top: 0.3em; }
      summary { font-weight: bold; margin: 1em 0 0.5em; cursor: pointer; }
      caption { text-align: left; padding: 0.2em 0; }
      img { display: block; border: 1px solid #808080; }
      .verdict { font-weight: bold; }
      code { font-size: 0.95em; }
    CSS

    # A page that stands alone: no script runs, nothing is fetched, pictures only from beside it.
    def self.document(title, body)
      <<~HTML
        <!DOCTYPE html>
        <html lang="en">
        <head>
        <meta charset="utf-8">
        <meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src file: 'self'; style-src 'unsafe-inline'">
        <title>#{html(title)}</title>
        <style>
        #{STYLE}</style>
        </head>
        <body>
        <h1>#{html(title)}</h1>
        #{body}</body>
        </html>
      HTML
    end

    def self.facts(rows)
      "<table class=\"facts\">\n" +
        rows.map { |name, value| "<tr><th>#{html(name)}</th><td>#{value}</td></tr>\n" }.join +
        "</table>\n"
    end

    def self.figure(address, size, alt, caption)
      %(<figure><img src="#{address}" width="#{size[0]}" height="#{size[1]}" alt="#{html(alt)}">) +
        %(<figcaption>#{caption}</figcaption></figure>\n)
    end

    def self.legend(entries)
      entries.map { |colour, text| %(<span class="swatch" style="background: #{colour}"></span>#{html(text)}) }.join(" ")
    end

    def self.now
      Time.now.strftime("%Y-%m-%d %H:%M:%S")
    end
  end
end
