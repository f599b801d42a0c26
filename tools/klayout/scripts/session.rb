# One run of an adapter: the screen it shows the user, the log it keeps for reading later, the
# results it writes, the clock of its stages and the deck it runs. Each adapter is one process
# and one run, reached through Korax.session.
require_relative "verdict"

module Korax
  class Session
    # The user's screen as the adapter found it: once the log is open, KLayout and the deck
    # write to the standard output and error, which then are the log; the adapter's own lines
    # still reach the user here.
    class Screen
      def initialize(out, errors)
        @out = out.dup.tap { |io| io.sync = true }
        @errors = errors.dup.tap { |io| io.sync = true }
        @progress = nil
      end

      # A line of the adapter's, after the progress line it ends.
      def line(text)
        end_progress
        Korax.on_screen { @out.puts(text) }
      end

      # A line that counts stages as they finish: rewritten in place on a terminal, elsewhere
      # shown once, whole, when the next line comes.
      def progress(text)
        # Blanks over what is left of a longer line before it.
        Korax.on_screen { @out.print("\r#{Verdict.pad(text, Verdict.columns(@progress))}") } if @out.tty?
        @progress = text
      end

      def progress?
        !@progress.nil?
      end

      def end_progress
        return unless (text = @progress)
        @progress = nil
        Korax.on_screen { @out.print(@out.tty? ? "\n" : "#{text}\n") }
      end

      # The adapter's last line when it fails, on the error output as the user had it.
      def error(text)
        @errors.puts(text)
      end
    end

    # KLayout's log: the standard output and error once they are turned to the log file beside
    # the results (Korax.log_to); before that they are still the screen, and what is written
    # here goes where KLayout's own output goes.
    class Log
      # The log file's final name, nil until the log is open.
      attr_accessor :path

      def line(text)
        $stdout.puts(text)
      end

      def write(text)
        $stdout.write(text)
      end

      def flush
        $stdout.flush
      end
    end

    # The clock of the stages that the screen counts.
    class Clock
      def start
        @since = now
      end

      # The seconds since the stage before; those of stages folded into one progress line since
      # the first of them, when one is shown (continuing).
      def lap(fold:, continuing:)
        time = now
        @since ||= time
        @fold_since = @since unless continuing
        seconds = time - (fold ? @fold_since : @since)
        @since = time
        seconds
      end

      private

      def now
        Process.clock_gettime(Process::CLOCK_MONOTONIC)
      end
    end

    # The deck files of the run and how they ran: every file read, in the order first read
    # (absolute paths); the decks running now, innermost last; where each line of an expanded
    # deck came from; the decks read as text (text => path); how the deck ended itself; the deck
    # that klayout -b -r can run by hand and the globals of the project deck before it; whether
    # a deck opened the layout itself; the kit logger's temporary file; the source that the
    # adapter opened and its layout's absolute path, which a deck's own source of it takes again.
    Deck = Struct.new(:files, :stack, :origins, :read, :ended, :kit, :globals_before, :project_globals,
                      :opens_layout, :log, :opened)

    attr_reader :screen, :log, :clock, :deck
    # name: the adapter's, as its lines begin; results: the run's (results.rb), once there are
    # any; by_hand: the globals the adapter gives the deck, for the line of the log that runs it
    # by hand; several_tops: [layout, its top cells] when none of them is named; not_a_file: the
    # line for an input that is no file, noted before the earlier results are gone;
    # interrupted: whether a signal reached the run; rules_checked: the rules a DRC deck has
    # checked so far; device_classes: the classes a kit's deck has extracted so far, which the
    # screen counts on one line.
    attr_accessor :name, :results, :by_hand, :several_tops, :not_a_file, :interrupted, :rules_checked,
                  :device_classes

    def initialize(out: $stdout, errors: $stderr)
      @screen = Screen.new(out, errors)
      @log = Log.new
      @clock = Clock.new
      @deck = Deck.new([], [], {}, {})
      @rules_checked = 0
      @device_classes = 0
    end
  end

  def self.session
    @session ||= Session.new
  end
end
