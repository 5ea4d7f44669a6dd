/*
 * Keeps a graph of lazily built cells up to date: changes push staleness marks to dependents, and
 * values are pulled on demand. A changed node marks its direct dependents Dirty and those further
 * on Check, and queues their keys. When the outermost Batch ends, flush() refreshes the queued
 * cells that something watches, then fires listeners. refresh() settles a cell's dependencies
 * before deciding whether rebuild() must replace its Computation. Disposal of unwatched cells
 * waits for the event loop, where the conditions are tested again.
 */
#include "core/state/scope.h"

#include <QMetaObject>
#include <QtGlobal>

#include <algorithm>

using cell_detail::Computation;
using cell_detail::DefinitionBase;
using cell_detail::ListenerBase;
using cell_detail::NodeBase;


QPointer<Scope> Scope::s_root;

void NodeBase::changed()
{
    m_scope->nodeChanged(*this);
}

Scope::Scope(QObject *parent) : QObject(parent) { }

Scope::~Scope()
{
    // From here nodeFor() refuses to create cells, and flush() and considerDisposal() do nothing,
    // so callbacks run below cannot restart work.
    m_tearingDown = true;
    for (auto &entry : m_nodes) {
        for (auto &listener : entry.second->m_listeners) {
            listener->active = false;
            // A Subscription that ends later finds no node and leaves the graph alone.
            listener->node = nullptr;
        }
        entry.second->m_listeners.clear();
    }
    // Dependents before the cells they watch; among free cells, newest first.
    while (!m_nodes.empty()) {
        NodeBase *next = nullptr;
        for (auto &entry : m_nodes) {
            NodeBase *candidate = entry.second.get();
            // Age alone would not do: a cell first created inside another's build gets the higher
            // number, say 2 against 1, yet must outlive that dependent.
            if (!candidate->m_dependents.empty())
                continue;
            if (!next || candidate->m_createdAt > next->m_createdAt)
                next = candidate;
        }
        if (!next) // unreachable without a cycle; end anyway
            next = m_nodes.begin()->second.get();
        dispose(*next, false);
    }
    if (s_root == this)
        s_root = nullptr;
}

Scope *Scope::root()
{
    return s_root.data();
}

void Scope::setRoot(Scope *scope)
{
    s_root = scope;
}

// Overrides are looked up only when a node is created, so one set later would have no effect;
// hence the throw.
void Scope::setOverride(const std::shared_ptr<const DefinitionBase> &identity,
                        std::shared_ptr<const DefinitionBase> replacement)
{
    if (m_nodes.count(identity.get()))
        throw std::logic_error("a cell must be overridden before its first use: "
                               + identity->displayName().toStdString());
    m_overrides[identity.get()] = Override{identity, std::move(replacement)};
}

NodeBase *Scope::existing(Key identity) const
{
    const auto it = m_nodes.find(identity);
    return it == m_nodes.end() ? nullptr : it->second.get();
}

NodeBase &Scope::nodeFor(const std::shared_ptr<const DefinitionBase> &identity)
{
    if (NodeBase *node = existing(identity.get()))
        return *node;
    if (m_tearingDown)
        throw CellDisposedError();
    const auto over = m_overrides.find(identity.get());
    const DefinitionBase &definition =
        over != m_overrides.end() ? *over->second.replacement : *identity;
    std::unique_ptr<NodeBase> created = definition.createNode(*this, identity);
    NodeBase &node = *created;
    node.m_createdAt = ++m_clock;
    // Stored before it is built, so a cell that reaches itself while computing finds this node,
    // and freshNode() reports the cycle instead of recursing without end.
    m_nodes.emplace(identity.get(), std::move(created));
    rebuild(node);
    return node;
}

NodeBase &Scope::freshNode(const std::shared_ptr<const DefinitionBase> &identity)
{
    NodeBase &node = nodeFor(identity);
    if (node.m_building)
        throw std::logic_error("cell depends on itself: " + identity->displayName().toStdString());
    refresh(node);
    return node;
}

// Brings a stale node up to date. Dirty means rebuild; Check means some cell upstream changed, and
// the build is skipped if no direct dependency got a new version.
void Scope::refresh(NodeBase &node)
{
    if (node.m_status == NodeBase::Status::Clean || node.m_building)
        return;
    if (node.m_status == NodeBase::Status::Check) {
        const auto dependencies = node.m_dependencies;
        for (const auto &edge : dependencies) {
            refresh(*edge.node);
            if (node.m_status == NodeBase::Status::Dirty)
                break; // the dependency's change marked it already
            // Versions differ when the dependency published after this cell watched it, say 9
            // against a seen 5. The run is ended here because markCheck() leaves it going.
            if (edge.node->m_version != edge.seenVersion) {
                node.m_status = NodeBase::Status::Dirty;
                node.m_refreshNext = false;
                endRun(node);
                break;
            }
        }
        if (node.m_status == NodeBase::Status::Check) {
            node.m_status = NodeBase::Status::Clean;
            return;
        }
    }
    rebuild(node);
}

void Scope::rebuild(NodeBase &node)
{
    endRun(node);
    detachFromDependencies(node);
    auto run = std::make_shared<Computation>();
    run->node = &node;
    run->scope = this;
    node.m_run = run;
    const bool refresh = node.m_refreshNext;
    node.m_refreshNext = false;
    // Set before build(), so that a change arriving during the build can mark the node stale
    // again.
    node.m_status = NodeBase::Status::Clean;
    node.m_building = true;
    try {
        node.build(run, refresh);
    } catch (...) {
        node.m_building = false;
        throw;
    }
    node.m_building = false;
}

void Scope::endRun(NodeBase &node)
{
    const std::shared_ptr<Computation> run = node.m_run;
    if (!run || !run->node)
        return;
    // Cleared before the callbacks run, so a nested or later endRun() on the same run returns
    // early and each disposer is called once.
    run->node = nullptr;
    auto disposers = std::move(run->disposers);
    run->disposers.clear();
    for (auto &entry : disposers) {
        try {
            entry.second();
        } catch (...) {
            qWarning("Scope: an onDispose callback threw; ignored");
        }
    }
    node.runEnded();
}

void Scope::detachFromDependencies(NodeBase &node)
{
    const auto dependencies = std::move(node.m_dependencies);
    node.m_dependencies.clear();
    // A dependency dropped here is only queued for disposal, so it survives if the coming build
    // watches it again.
    for (const auto &edge : dependencies) {
        std::erase(edge.node->m_dependents, &node);
        considerDisposal(*edge.node);
    }
}

void Scope::nodeChanged(NodeBase &node)
{
    node.m_version = ++m_clock;
    if (m_tearingDown)
        return;
    Batch batch(*this);
    // A copy, because marking runs onDispose callbacks, which may alter the list.
    const auto dependents = node.m_dependents;
    for (NodeBase *dependent : dependents)
        markDirty(*dependent, false);
    if (!node.m_listeners.empty())
        m_notify.push_back(node.m_identity.get());
}

void Scope::markDirty(NodeBase &node, bool invalidation)
{
    if (node.m_status == NodeBase::Status::Dirty) {
        if (!invalidation)
            node.m_refreshNext = false; // a changed input outweighs an invalidation
        return;
    }
    node.m_status = NodeBase::Status::Dirty;
    // Reaches build() as its second argument: true only if the node went stale by invalidation and
    // no input changed before the rebuild.
    node.m_refreshNext = invalidation;
    endRun(node);
    const auto dependents = node.m_dependents;
    for (NodeBase *dependent : dependents)
        markCheck(*dependent);
    m_pending.push_back(node.m_identity.get());
}

// The run is not ended, since the value may prove still good. Stopping at nodes that are not Clean
// visits a cell reached by two paths once.
void Scope::markCheck(NodeBase &node)
{
    if (node.m_status != NodeBase::Status::Clean)
        return;
    node.m_status = NodeBase::Status::Check;
    const auto dependents = node.m_dependents;
    for (NodeBase *dependent : dependents)
        markCheck(*dependent);
    m_pending.push_back(node.m_identity.get());
}

void Scope::invalidateNode(NodeBase &node)
{
    Batch batch(*this);
    markDirty(node, true);
}

void Scope::flush()
{
    // A nested call leaves its work in the queues, where the loop already running picks it up.
    if (m_flushing || m_tearingDown)
        return;
    m_flushing = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_flushing};

    while (!m_pending.empty() || !m_notify.empty()) {
        while (!m_pending.empty()) {
            const Key key = m_pending.front();
            m_pending.pop_front();
            NodeBase *node = existing(key);
            // Stale cells that nothing watches are skipped and wait for freshNode().
            if (node && node->m_status != NodeBase::Status::Clean && isListened(*node))
                refresh(*node);
        }
        std::vector<Key> notify;
        notify.swap(m_notify);
        for (const Key key : notify) {
            NodeBase *node = existing(key);
            if (!node)
                continue;
            // An earlier callback may have made it stale.
            refresh(*node);
            // The copy keeps listeners alive while callbacks end subscriptions; the active flag
            // then skips those ended meanwhile.
            const auto listeners = node->m_listeners;
            for (const auto &listener : listeners) {
                if (!listener->active || listener->seenVersion == node->m_version)
                    continue;
                // Two changes in one batch, versions 7 and 8, queue the key twice: the first pass
                // fires with 8 and the second finds 8 already seen.
                listener->seenVersion = node->m_version;
                try {
                    listener->fire(*node);
                } catch (...) {
                    qWarning("Scope: a watch callback threw; ignored");
                }
            }
        }
    }
}

void Scope::addDependency(NodeBase &dependent, NodeBase &dependency)
{
    for (auto &edge : dependent.m_dependencies) {
        if (edge.node == &dependency) {
            // Watching the same cell twice in one run keeps a single edge with the latest version.
            edge.seenVersion = dependency.m_version;
            return;
        }
    }
    dependent.m_dependencies.push_back({&dependency, dependency.m_version});
    if (std::find(dependency.m_dependents.begin(), dependency.m_dependents.end(), &dependent)
        == dependency.m_dependents.end())
        dependency.m_dependents.push_back(&dependent);
}

void Scope::addListener(NodeBase &node, const std::shared_ptr<ListenerBase> &listener)
{
    listener->node = &node;
    listener->seenVersion = node.m_version;
    node.m_listeners.push_back(listener);
}

void Scope::removeListener(ListenerBase &listener)
{
    NodeBase *node = listener.node;
    listener.active = false;
    listener.node = nullptr;
    if (m_tearingDown || !node)
        return;
    std::erase_if(node->m_listeners, [&](const auto &l) { return l.get() == &listener; });
    considerDisposal(*node);
}

bool Scope::isListened(const NodeBase &node)
{
    return !node.m_listeners.empty() || !node.m_dependents.empty();
}

void Scope::considerDisposal(NodeBase &node)
{
    if (m_tearingDown || !node.autoDispose() || isListened(node))
        return;
    // A key rather than a pointer, as the node may be gone by then; a repeated key simply finds
    // nothing.
    m_disposalCandidates.push_back(node.m_identity.get());
    if (!m_disposalScheduled) {
        m_disposalScheduled = true;
        QMetaObject::invokeMethod(this, &Scope::runDisposals, Qt::QueuedConnection);
    }
}

void Scope::runDisposals()
{
    m_disposalScheduled = false;
    const auto candidates = std::move(m_disposalCandidates);
    m_disposalCandidates.clear();
    Batch batch(*this);
    for (const Key key : candidates) {
        NodeBase *node = existing(key);
        if (node && node->autoDispose() && !isListened(*node) && !node->m_building)
            dispose(*node, true);
    }
}

void Scope::dispose(NodeBase &node, bool cascade)
{
    endRun(node);
    const auto dependencies = std::move(node.m_dependencies);
    node.m_dependencies.clear();
    const auto it = m_nodes.find(node.m_identity.get());
    // Keeps the node alive until return, because the loop below still needs its address.
    std::unique_ptr<NodeBase> owned = std::move(it->second);
    m_nodes.erase(it);
    for (const auto &edge : dependencies) {
        std::erase(edge.node->m_dependents, &node);
        if (cascade && edge.node->autoDispose() && !isListened(*edge.node)
            && !edge.node->m_building)
            dispose(*edge.node, true);
    }
}
