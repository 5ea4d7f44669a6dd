#pragma once

#include "core/state/cell_options.h"
#include "core/state/detail/cell_node.h"
#include "core/state/ref.h"

#include <functional>
#include <memory>
#include <type_traits>

// A cell constant: the name other code watches, reads or invalidates. It is
// a cheap handle (copies are the same cell). Define cells as global
// constants, e.g. `extern const Provider<X> xProvider;` in a header and the
// helper call in the .cpp. Refer to other cells inside the cell's function,
// never in captures (initialisation order of globals).
template<class T>
class Provider
{
public:
    using Value = T;

    explicit Provider(std::shared_ptr<const cell_detail::DefinitionBase> definition)
        : m_definition(std::move(definition))
    {
    }

    const std::shared_ptr<const cell_detail::DefinitionBase> &definition() const
    {
        return m_definition;
    }
    bool autoDispose() const { return m_definition->options().autoDispose; }

private:
    std::shared_ptr<const cell_detail::DefinitionBase> m_definition;
};

namespace cell_detail {

template<class T>
class ComputedNode final : public ValueNode<T>
{
public:
    ComputedNode(Scope &scope, std::shared_ptr<const DefinitionBase> identity,
                 std::function<T(Ref &)> compute)
        : ValueNode<T>(scope, std::move(identity)), m_compute(std::move(compute))
    {
    }

protected:
    void build(const std::shared_ptr<Computation> &run, bool) override
    {
        Ref ref(run);
        try {
            this->publish(m_compute(ref));
        } catch (...) {
            this->publishError(std::current_exception());
        }
    }

private:
    std::function<T(Ref &)> m_compute;
};

template<class T>
using ComputedDefinition = NodeDefinition<ComputedNode<T>, std::function<T(Ref &)>>;

template<class T, class F>
using ResultOr = std::conditional_t<std::is_void_v<T>,
                                    std::decay_t<std::invoke_result_t<F &, Ref &>>, T>;

} // namespace cell_detail

// Computed cell: a function of other cells, `T compute(Ref &)`. It recomputes
// when a watched cell changes, and its watchers hear of it only when the new
// value differs (for types with ==). An exception becomes the cell's failure:
// read() rethrows it. T defaults to the function's return type.
template<class T = void, class F>
Provider<cell_detail::ResultOr<T, F>> computedProvider(F compute, CellOptions options = {})
{
    using R = cell_detail::ResultOr<T, F>;
    return Provider<R>(std::make_shared<cell_detail::ComputedDefinition<R>>(
        options, std::function<R(Ref &)>(std::move(compute))));
}

// Last, so that every kind is complete wherever this header is included first.
#include "core/state/scope.h"
