#pragma once

// An incremental linear-arithmetic constraint solver for layout.
//
// It keeps a simplex tableau in the form of the published user-interface constraint
// algorithm: required constraints are hard, optional ones carry a weight and their
// violations are minimised in the objective; inequalities get slack variables; edit
// variables take suggested values and are re-solved with the dual simplex, so moving a
// size that a drag or a turn changes costs a few pivots, not a new solve.
//
// Variables are plain ids made by newVariable(); constraints are ids answered by
// addConstraint(). Nothing here knows about views (LayoutEngine maps views onto it).

#include "platform/ui/LayoutSolverPool.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ui {

class LayoutSolver {
public:
    using Variable = uint32_t;
    using ConstraintId = uint32_t;

    enum class Relation { LessOrEqual, Equal, GreaterOrEqual };

    // A weight for an optional constraint from a priority in 1…999; 1000 and above is
    // required (no weight); below 1, a faint preference under every priority. Priorities a quarter of the range apart differ tenfold, so a
    // higher priority wins any one-to-one conflict and a lower one only loses to it.
    static double weightForPriority(float priority);
    static constexpr float requiredPriority = 1000;

    struct Term {
        Variable variable;
        double coefficient;
    };
    // Σ coefficient × variable + constant.
    struct Expression {
        std::vector<Term> terms;
        double constant = 0;
        Expression& add(Variable v, double coefficient)
        {
            terms.push_back({ v, coefficient });
            return *this;
        }
    };

    LayoutSolver();
    ~LayoutSolver();
    LayoutSolver(const LayoutSolver&) = delete;
    LayoutSolver& operator=(const LayoutSolver&) = delete;

    Variable newVariable();
    // The caller will name the variable no more (its view left): its id and symbol are
    // made again for a later newVariable() once no row holds them.
    void releaseVariable(Variable);
    // The variable's value after the last solve (0 for a variable nothing constrains).
    double value(Variable) const;

    // `expression relation 0` at a priority. A required constraint that cannot hold with
    // the required ones already added is not added: the answer is nullopt and the tableau
    // is as it was.
    std::optional<ConstraintId> addConstraint(const Expression&, Relation, float priority = requiredPriority);
    // The id of a removed constraint is answered again for a later one: forget it.
    void removeConstraint(ConstraintId);
    // The same relation with another constant (`expression` keeps its terms): the marker
    // shifts in every row that holds it, as a suggested edit value does, and the dual
    // simplex restores feasibility. Answers false when a required relation cannot take it
    // (the relation then holds its old constant).
    bool changeConstant(ConstraintId, double expressionConstant);
    bool hasConstraint(ConstraintId) const;

    // An edit variable prefers the last value suggested for it, at a priority below
    // required (a required one is held above every optional constraint).
    void addEditVariable(Variable, float priority);
    void removeEditVariable(Variable);
    bool hasEditVariable(Variable) const;
    void suggestValue(Variable, double value);

    // Copies the solution into the variables' values; answers the variables that changed.
    const std::vector<Variable>& updateValues();

    size_t constraintCount() const { return m_constraintCount; }
    size_t rowCount() const;
    // The symbols the tableau has ids for, in use or waiting on the free list to be made again.
    size_t symbolCount() const { return m_kinds.size(); }
    size_t variableCount() const { return m_variableSymbol.size(); }

private:
    static constexpr double epsilon = 1e-8;
    // A faint preference's weight (weightForPriority() below 1); every priority's is above it.
    static constexpr double faintWeight = 1e-4;
    static bool nearZero(double value) { return std::fabs(value) < epsilon; }

    enum class Kind : uint8_t { External, Slack, Error, Dummy };
    using Symbol = uint32_t;
    static constexpr Symbol noSymbol = UINT32_MAX;

    // A term of a row: a pair that copies as plain bytes (merges copy rows by the block), and
    // packed: a long list's tableau is millions of terms, and most of a solve from scratch went
    // to touching fresh memory for them, a quarter of it padding.
    struct [[gnu::packed]] Entry {
        Symbol first;
        double second;
    };
    // A row's terms and a column's rows, in the solver's pool (LayoutSolverStorage.cpp).
    using Terms = std::vector<Entry, PooledAllocator<Entry>>;
    using Symbols = std::vector<Symbol, PooledAllocator<Symbol>>;
    // basic = constant + Σ coefficient × symbol, terms sorted by their symbols' ranks (`rank`, the
    // solver's m_rank: a symbol's own id, until a move raises it, see promote()).
    struct Row {
        double constant = 0;
        Terms terms;
        double coefficientFor(const uint32_t* rank, Symbol) const;
        // The same, for one symbol in many rows written alike: `fromEnd` is how far from the end
        // of its terms the row before held it (0: not known), looked at before any search, and is
        // set to where this row holds it.
        double coefficientFor(const uint32_t* rank, Symbol, size_t& fromEnd) const;
        void insert(const uint32_t* rank, Symbol, double coefficient);
        // `scratch` is a buffer to merge in, kept by the caller from one merge to the next.
        void insert(const uint32_t* rank, const Row&, double coefficient, std::vector<Entry>& scratch);
        void remove(const uint32_t* rank, Symbol);
        void negate();
        void solveFor(const uint32_t* rank, Symbol);
        void solveFor(const uint32_t* rank, Symbol lhs, Symbol rhs);
    };
    struct Tag {
        Symbol marker = noSymbol;
        Symbol other = noSymbol;
    };
    struct ConstraintEntry {
        Tag tag;
        double weight = 0; // 0: required
        double constant = 0; // the expression's constant
        float markerCoefficient = 1; // the marker's coefficient in the row as made: 1 or −1
        // A faint preference not in the tableau yet: its index in m_pending.
        static constexpr uint32_t inTableau = UINT32_MAX;
        uint32_t pending = inTableau;
        // A required equality kept as an alias (see makeAlias()): the variable it stands for.
        static constexpr Variable notAlias = UINT32_MAX;
        Variable aliasOf = notAlias;
        // A relation in the tableau: where it is as given in m_given (LayoutSolverGiven.cpp).
        static constexpr uint32_t noGiven = UINT32_MAX;
        uint32_t givenAt = noGiven;
    };
    // A term of a relation as given, listed under its variable (`next`: the variable's next). Each
    // relation's terms follow one that says how many there are (`variable`) and its relation
    // (`next`), listed nowhere.
    struct GivenTerm {
        Variable variable;
        ConstraintId id;
        uint32_t next;
        double coefficient;
    };
    // A required equality between two variables, `source = target + offset`: made while nothing
    // named `source`, no row is written for it, and every relation that names `source` is written
    // with `target`; made between two named variables, `source` is taken out of the tableau as if
    // they had been (LayoutSolverAliases.cpp).
    struct Alias {
        ConstraintId id = 0;
        // What it stands for, never itself an alias, and the offset: an equality naming an alias
        // is written to what that one stands for, so that a chain of links resolves in one step.
        Variable target = 0;
        double offset = 0;
        Variable named = 0; // the variable the equality names (target, or an alias of it)
        // The alias the equality was written through, where it made that alias's target stand for
        // the other side (LayoutSolverAliases.cpp): it dissolves with that one too.
        static constexpr Variable noVia = UINT32_MAX;
        Variable via = noVia;
        Expression expression; // the equality as given, for the row it becomes when dissolved
        // The relations written through it (some maybe removed or made again since).
        std::vector<ConstraintId> users;
    };
    // A relation written through an alias, as given, to be made again when the alias dissolves.
    struct Written {
        Expression expression;
        Relation relation = Relation::Equal;
        double weight = 0;
    };
    // A faint preference, or a wish that would have left rows negative, waiting to join the
    // tableau (see flushPending()).
    struct Pending {
        ConstraintId id = 0; // 0: removed while it waited
        Expression expression;
        Relation relation = Relation::Equal;
        double weight = 0;
    };
    // The objective, with the symbols that would improve it when entering kept in order for
    // Bland's rule (markers of required equalities and their stand-ins are fixed at zero: never
    // candidates, though their terms stay for the removal that frees one). Coefficients by
    // symbol, 0 where it holds none: a stay's error entering writes a view's whole row into it,
    // hundreds of terms in a long list, and a hash per term cost more than the merge of the rows.
    struct Objective {
        double constant = 0;
        std::vector<double> coefficients;
        std::vector<uint8_t> inNegative;
        std::set<Symbol> negative;
        double at(Symbol s) const { return s < coefficients.size() ? coefficients[s] : 0.0; }
        bool holds(Symbol s) const { return at(s) != 0; }
    };
    struct EditEntry {
        ConstraintId constraint = 0;
        Tag tag;
        double constant = 0;
        double weight = 0;
        // An edit of a variable that required equalities decide has no say: it waits,
        // without a row, until a removal frees the variable.
        bool dormant = false;
    };

    // The tables that grow with the symbols, constraints, rows and variables. A solver leaves them
    // (emptied, their memory kept) for the next one made, which fills them without growing them
    // (LayoutSolverStorage.cpp): a screen laid out after another would otherwise grow each in
    // steps, every step a larger block than the heap has free where the last screen's were.
    auto tables();
    static auto& keptTables();
    // The rows' terms and the columns come from a pool the solver owns, handed to the next solver
    // as the tables are (LayoutSolverPool.h): a long list's thousands of rows, freed through the C
    // library, left the next solve's growing rows fresh pages in place of the pieces they left.
    static std::unique_ptr<SolverPool>& keptPool();
    // An empty row whose terms come from the pool (emptyColumn(), below, a column).
    Row emptyRow() const;

    Symbol newSymbol(Kind);
    // Symbols no constraint, edit, variable or stand-in holds any more, and in no row nor the
    // objective, go on the free list: a panel that drops and makes relations as it scrolls
    // would otherwise grow every per-symbol table by each relation it ever had.
    void collectSymbols();
    bool isFree(Symbol) const;
    bool dropStandIn(Symbol);
    Kind kindOf(Symbol s) const { return m_kinds[s]; }
    bool isRestricted(Symbol s) const { return m_kinds[s] != Kind::External; }
    bool isBasic(Symbol s) const { return m_rowOf[s] >= 0; }
    Row& rowFor(Symbol s) { return m_rows[static_cast<size_t>(m_rowOf[s])].row; }

    // `id`: the id the relation was answered with while it waited (0: a new one).
    std::optional<ConstraintId> addWeighted(const Expression&, Relation, double weight, ConstraintId id = 0);
    ConstraintId wait(const Expression&, Relation, double weight, ConstraintId id);
    void flushPending();
    ConstraintId newConstraintId();
    // The two ways a required equality `a·x − a·y + c = 0` may be kept as `source = target + offset`,
    // the one to try first first; false for any other relation.
    struct AliasChoice {
        Variable source = 0, target = 0;
        double offset = 0;
    };
    static bool aliasChoices(const Expression&, AliasChoice (&choices)[2]);
    std::optional<ConstraintId> makeAlias(const Expression&);
    Alias& keepAsAlias(ConstraintId, const AliasChoice&, Variable target, double offset, const Expression&);
    // A required equality between two named variables, just added as a row under `id`, made an
    // alias after the fact where one side can leave the tableau.
    void aliasNamed(ConstraintId, const Expression&);
    void foldNamed(ConstraintId, const Expression&, const AliasChoice&, Variable target, double offset);
    void dropMarker(Symbol);
    // The aliases that stood for `from` stand for `to`, `offset` further.
    void retarget(Variable from, Variable to, double offset);
    // Relations as given (LayoutSolverGiven.cpp).
    void recordGiven(ConstraintEntry&, ConstraintId, const Expression&, Relation);
    void forgetGiven(ConstraintEntry&);
    void growGiven(size_t count);
    void compactGiven();
    Expression givenExpression(const ConstraintEntry&) const;
    Relation givenRelation(const ConstraintEntry& entry) const { return static_cast<Relation>(m_given[entry.givenAt].next); }
    // The relations in the tableau that name `variable` as given, but `except`.
    void givenUsers(Variable, ConstraintId except, std::vector<ConstraintId>& out) const;
    bool isFresh(Variable) const;
    // The variable `variable` stands for (itself when no alias) and the offset: v = target + offset.
    std::pair<Variable, double> resolveAlias(Variable) const;
    // `expression` with every aliased variable written as the one it stands for, into `out`;
    // the aliases met, into m_aliasesMet. False (and `out` untouched) when it names none.
    bool writeThroughAliases(const Expression&, Expression& out);
    // The alias becomes a row of its own and the relations written through it are made again
    // naming its variable, each under its own id: what a removal, a moved constant, an edit of
    // the variable or its release needs first.
    void dissolveAlias(Variable source);
    void dissolveAliasesOf(Variable);
    void aliasValues();
    // `holdsVariables`: whether the row may hold a variable (false when it surely holds none).
    Row makeRow(const Expression&, Relation, double weight, Tag&, bool& holdsVariables);
    void writeScaled(Row&, const Row& source, double coefficient, Symbol standIn) const;
    bool writeNamed(Row&, const Row& source, double coefficient, Symbol basic, int standIns = -1);
    void writeTerms(Row&, const Expression&, bool& holdsVariables);
    Symbol standInOf(const std::vector<Entry>& markers, Symbol owner);
    void shiftMarker(Symbol marker, double delta);
    bool holdsVariable(const Row&) const;
    Symbol chooseSubject(const Row&, const Tag&, bool holdsVariables) const;
    Symbol dualSubject(const Row&) const;
    bool leavesRowsNegative(const Row&, Symbol subject);
    void writeOutStandIns(Row&);
    void cancelStandIns();
    Symbol standInFor(Symbol basic, const Row&);
    Symbol makeStandIn(const Row&, Symbol owner);
    void cancelStandIn(Symbol standIn, const Symbols& users);
    void reachingStandIns(Symbol, std::vector<Symbol>& found);
    bool addWithArtificialVariable(Row&&);
    bool allDummies(const Row&) const;
    void setBasic(Symbol, Row&&);
    Row takeRow(Symbol);
    void substitute(Symbol, const Row&);
    // A relation naming one basic variable alone, solved for `subject`, leaves that variable's row
    // as the relation alone when the row holds the subject: written so, at once (m_settling).
    void settleNamed(const Expression&, Relation, const Tag&, Symbol subject);
    void settleRead();
    void replaceRow(Symbol basic, Row& target, Row&& replacement);
    void mergeInto(Symbol basic, Row& target, Symbol replaced, const Row& source);
    template <bool Ranked> void mergeIntoBy(Symbol basic, Row& target, Symbol replaced, const Row& source);
    void pivot(Symbol leaving, Symbol entering);
    // For Row's searches: null while no symbol has a rank of its own (they compare ids).
    const uint32_t* ranks() const { return m_promotions != 0 ? m_rank.data() : nullptr; }
    void promote(Row& source);
    void sortByRank(Terms&) const;
    // The row's terms in the order of their symbols' ids, whatever their ranks: what the choices
    // that scan a row and keep the first of equals read, so that a rank decides no choice.
    const Terms& byId(const Row&) const;
    Row definitionRow(Symbol standIn) const;
    bool optimize(Objective&);
    double objectiveCoefficient(const Objective&, Symbol) const;
    void addToObjective(Objective&, Symbol, double coefficient);
    void addToObjective(Objective&, const Row&, double coefficient);
    void substituteInObjective(Objective&, Symbol, const Row&);
    void expandStandIns(Symbol marker);
    // `subject` and `along`: the rows went negative as a new relation joined, solved for `subject`,
    // and leave in the order its constant, moved as `along` (another of its symbols), made them.
    bool dualOptimize(std::vector<std::pair<Symbol, Symbol>>* taken = nullptr, Symbol subject = noSymbol,
        Symbol along = noSymbol);
    Symbol dualEntering(const Row&) const;
    Symbol ownPartner(Symbol leaving, const Row&) const;
    // A wish's two errors written as one symbol (m_folded).
    bool isFolded(Symbol s) const { return m_folded[s] != noSymbol; }
    void fold(Row&, const Tag&);
    void unfold(Symbol error, Row* extra = nullptr);
    bool tryDual(Symbol subject, Symbol marker, Symbol along);
    void ensureOptimal();
    bool isPinned(Symbol) const;
    bool addEditRow(Variable, EditEntry&);
    void wakeEdits(const std::vector<Symbol>& freed);
    Symbol markerLeavingRow(Symbol marker);
    void removeErrorEffects(Symbol error, double weight);
    // Column bookkeeping: which rows mention a symbol.
    void addToColumns(Symbol basic, const Row&);
    void addToColumn(Symbol symbol, Symbol basic);
    void growColumn(Symbol symbol, Symbol basic);
    void leaveColumn(Symbol symbol, Symbol basic);
    void noteGone(Symbol symbol, Symbol basic);
    void dropFromColumns(Symbol basic, const Row&);
    Symbols& column(Symbol);
    // Deferred rows of external variables (see m_deferExternal).
    bool defers(Symbol basic, const Row&, const Row& source) const;
    bool carries(Symbol basic, const Row&, const Row& source) const;
    void defer(Symbol basic, Symbol entered, const Row&);
    double deferredCoefficient(Symbol basic, Symbol entered) const;
    void settleDeferred();
    void settleUncarried();
    // `basic`'s deferred row written out apart, into m_deferredSource, its own left as it is.
    void writeOutApart(Symbol basic);
    void settle(Symbol basic);
    double basicValue(Symbol) const;

    struct RowSlot {
        Symbol basic = noSymbol;
        Row row;
    };
    // First: every pooled row and column is gone before it.
    std::unique_ptr<SolverPool> m_pool;
    std::vector<Kind> m_kinds;
    std::vector<int32_t> m_rowOf;
    // By symbol: where it sorts in a row. Its id, until the rows a moved edit merges into a
    // thousand others raise their symbols above every id (promote()).
    static constexpr uint32_t promotedRank = 0x80000000u;
    // The rows that hold a moved edit's entering symbol for its pivot to raise the row merged in.
    static constexpr size_t promoteAfter = 64;
    std::vector<uint32_t> m_rank;
    uint32_t m_promotions = 0;
    bool m_moving = false; // while a suggested value is taken
    mutable Terms m_byId; // byId()'s
    // By symbol: whether a constraint, an edit or a variable still holds it (stand-ins are held
    // by their definitions), and the order it was made in, which definitions follow (a stand-in
    // names only symbols made before it; a reused id says nothing of that).
    std::vector<uint8_t> m_held;
    std::vector<uint64_t> m_born;
    uint64_t m_births = 0;
    std::vector<Symbol> m_freeSymbols;
    size_t m_madeSinceCollect = 0;
    size_t m_collectAfter = 64;
    std::vector<Variable> m_releasedVariables; // waiting for their symbols to leave the rows
    std::vector<Variable> m_freeVariables;
    // The basic symbols of the rows that mention a symbol, unordered. Entries are dropped
    // lazily: a row that loses the symbol, or stops being basic, is noted in `gone` and stays
    // listed until the column is next read (column()), which takes each noted row out once.
    // Erasing at once would search the column, and a symbol every row holds (a container's edit)
    // has thousands of entries; checking each entry against its row instead would search the
    // rows. `live` counts the rows that hold it.
    struct Column {
        Symbols rows;
        Symbols gone;
        size_t live = 0;
    };
    // An empty column whose rows come from the pool.
    Column emptyColumn() const;
    std::vector<Column> m_columns;
    std::vector<uint32_t> m_goneCount; // column()'s counts, by symbol; zero between reads
    Symbol m_substituting = noSymbol; // the symbol whose column substitute() walks
    std::vector<uint32_t> m_reached; // reachingStandIns()'s marks, by symbol
    // cancelStandIn()'s: by symbol, how many of a stand-in's markers a row holds (zero between
    // calls), the rows met, and which symbols are the stand-in's markers (none between calls).
    std::vector<uint32_t> m_metCount;
    std::vector<Symbol> m_metRows;
    std::vector<uint8_t> m_isMarker;
    uint32_t m_reachedMark = 0;
    std::vector<RowSlot> m_rows;
    size_t m_basicDummies = 0; // markers of required equalities the others imply
    std::vector<int32_t> m_freeRows;
    Objective m_objective;
    Objective* m_artificial = nullptr;
    // The markers of required equalities pile up in the rows that follow a chain: each link's
    // row would hold the markers of every link before it. A row written into a new one brings
    // its other terms and one stand-in symbol for its markers instead, a dummy defined as their
    // sum (fixed at zero, as they are). A stand-in's definition never changes; it may name
    // other stand-ins, all made before it. A moved constant follows the definitions to the rows
    // that hold its marker through them; a removal writes out the stand-ins that reach its
    // marker first, so the pivot sees every row that depends on it.
    // Keyed by symbol: few symbols are stand-ins or named by one.
    std::unordered_map<Symbol, Terms> m_definitions; // stand-in → its markers
    std::unordered_map<Symbol, std::vector<Symbol>> m_definedIn; // symbol → the stand-ins naming it
    std::vector<Symbol> m_standIn; // basic symbol → the stand-in for its row's markers as they are
    // A wish `expression = plus − minus` whose errors are both non-basic holds them in every row as
    // c·plus − c·minus (their columns are the same but for the sign, whatever the basis): the rows
    // hold `plus` alone, standing for the pair, and `minus` is in no row. By symbol: for `plus`,
    // `minus`; for `minus`, `plus` | foldedMinus; noSymbol for any other. The objective holds both
    // as they are. Written out (unfold()) before either enters the basis or the wish goes.
    static constexpr Symbol foldedMinus = 0x80000000u;
    std::vector<Symbol> m_folded;
    // By symbol: a wish's other error (plus for minus, minus for plus), noSymbol for any other (and
    // none past its end: it grows as wishes are made, not with every symbol); while
    // a walk runs, with `flipped` for an error that entered in its partner's place (ownPartner()),
    // listed in m_flipped.
    static constexpr Symbol flipped = 0x80000000u;
    std::vector<Symbol> m_partner;
    std::vector<Symbol> m_flipped;
    std::vector<Symbol> m_standInOwner;
    std::vector<Symbol> m_writtenStandIns; // makeRow()'s, for writeOutStandIns()
    std::vector<Entry> m_markerTerms; // writeNamed()'s and makeStandIn()'s
    std::vector<uint32_t> m_markersAt; // writeNamed()'s
    std::vector<Symbol> m_standInUsers; // the rows a new row with stand-ins is written into
    std::vector<double> m_shift; // shiftMarker's scratch, by symbol
    std::vector<Entry> m_mergeBuffer;
    // Where the last merge found the replaced symbol and the place it started, from the end of
    // the row: the next merge looks there first (mergeIntoBy()).
    size_t m_replacedFromEnd = 0;
    size_t m_mergedFromEnd = 0;
    std::vector<Symbol> m_infeasible;
    // A relation `c·b + k` on one basic variable b, solved for a symbol of b's row, leaves b's row as
    // the relation alone: substitute() writes `m_settled` for `m_settling`'s row where the merge would
    // have cancelled every term of it back (a list's height, written as the tops above it until its
    // own top enters).
    Symbol m_settling = noSymbol;
    Row m_settled;
    // While addConstraint() adds a relation, the external rows its own substitution would make long
    // wait deferred, and stay so until the next call: a relation that names such a row's variable
    // alone reads the row written out apart (makeRow()) and, solved for a symbol of it, leaves the
    // row as itself (m_settling), so the long row is never written, listed in its columns and
    // dropped from them again (a list's height, the tops above it, until its own top enters).
    bool m_carryDeferred = false;
    struct Carried {
        Symbol basic;
        uint32_t since; // m_relationsAdded when it was deferred
    };
    std::vector<Carried> m_carried; // the rows deferred so
    uint32_t m_relationsAdded = 0; // by addConstraint()
    Symbol m_deferredRead = noSymbol; // the deferred row makeRow() read, written out in m_deferredSource
    Symbol m_namedLong = noSymbol; // makeRow()'s: the basic symbol a relation names alone, its row long
    Row m_deferredSource;
    // dualOptimize()'s negative rows in the order a new relation's constant made them negative.
    struct Crossing {
        double fraction; // of the move, where the row reached zero
        uint32_t order; // the order it was listed in: of equals, the latest first
        Symbol basic;
    };
    std::vector<Crossing> m_crossings;
    // While an edit moves, the rows of external variables are not rewritten by the pivots: no
    // ratio test reads them and the dual simplex never makes one leave, yet a container's edit
    // is in every view's row. Each stays what it was, an identity that still holds with the
    // symbols that entered the basis since standing for their rows; it keeps them and their
    // coefficients (which do not change while it waits) to be valued, and is written out
    // before anything else reads or changes the tableau.
    bool m_deferExternal = false;
    static constexpr uint32_t notDeferred = UINT32_MAX;
    std::vector<uint32_t> m_deferredAt; // by symbol: its index in m_deferred, or notDeferred
    std::vector<Symbol> m_deferredRows;
    std::vector<std::vector<Entry>> m_deferred; // the symbols entered since
    bool m_optimal = true; // false after a removal, until the next optimisation
    // While a relation is added: pivots write the leaving row's markers as a stand-in, and a column
    // a symbol entering the basis empties gives its buffers back.
    bool m_adding = false;

    std::vector<Symbol> m_variableSymbol; // Variable → its External symbol
    std::vector<double> m_values;
    std::vector<Variable> m_changed;
    std::vector<double> m_readValues; // updateValues()'s, by variable
    std::vector<Variable> m_readDeferred; // updateValues()'s: the variables whose rows are deferred
    std::vector<std::optional<ConstraintEntry>> m_constraints; // by id
    std::vector<ConstraintId> m_freeConstraints;
    size_t m_constraintCount = 0;
    ConstraintId m_nextConstraint = 1;
    // Faint preferences and waiting wishes answered but not yet in the tableau, in the order they
    // came: they join it before anything reads or moves the solution (flushPending()).
    std::vector<Pending> m_pending;
    bool m_mayWait = false; // while addConstraint() adds a relation: a wish may wait
    std::unordered_map<Variable, EditEntry> m_edits;
    std::unordered_map<Variable, Alias> m_aliases; // by the variable that stands for another
    // The variable an alias's equality names → the aliases naming it: they dissolve with it.
    std::unordered_map<Variable, std::vector<Variable>> m_aliasedTo;
    std::unordered_map<ConstraintId, Written> m_throughAlias; // by id
    std::vector<Variable> m_aliasesMet; // writeThroughAliases()'s
    // Every relation in the tableau as it was given: what an alias made between two named
    // variables reads to undo itself. Kept whole, appended to, and made again without the removed
    // relations' terms once they are most of it.
    std::vector<GivenTerm> m_given;
    size_t m_givenUsed = 0;
    std::vector<uint32_t> m_givenHead; // by variable: its latest term in m_given, or noGiven
    size_t m_givenLive = 0;
    ConstraintId m_keptId = 0; // dissolveAlias()'s: the id removeConstraint() keeps for it
    std::unordered_map<Symbol, Variable> m_dormantEdits; // by the variable's symbol
};

} // namespace ui
